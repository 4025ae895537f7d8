// The README as a newcomer follows it: every path of the tree, script and build/bin file it
// names exists, every switch it gives a program is one the program's usage lists, the files it
// names in build/bin are there, and its worked height example is what Phototagger writes.

#include <fnmatch.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "phototagger/BasePositionText.h"
#include "phototagger/GeotagPlan.h"
#include "platform/Process.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinPrefix = "build/bin";

struct Span {
  std::string text;
  std::string section;  // the "## " heading it stands under
};

// Inline code spans outside code blocks, and each line of a fenced or indented code block.
std::vector<Span> CodeSpans(const std::string& readme) {
  std::vector<Span> spans;
  std::istringstream lines(readme);
  std::string line;
  std::string section;
  bool fenced = false;
  while (std::getline(lines, line)) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
    } else if (fenced || line.rfind("    ", 0) == 0) {
      spans.push_back({line, section});
    } else {
      if (line.rfind("## ", 0) == 0) section = line.substr(3);
      for (size_t open = line.find('`'); open != std::string::npos;) {
        const size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back({line.substr(open + 1, close - open - 1), section});
        open = line.find('`', close + 1);
      }
    }
  }
  return spans;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text.substr(0, text.find('#')));
  for (std::string word; in >> word;) {
    while (!word.empty() && std::string("'\"([").find(word.front()) != std::string::npos)
      word.erase(0, 1);
    while (!word.empty() && std::string("'\",.;:)]").find(word.back()) != std::string::npos)
      word.pop_back();
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// Placeholders, globs, home and environment paths name nothing of the tree.
bool IsPattern(const std::string& word) {
  return word.find_first_of("<>*$~…[]") != std::string::npos;
}

class Tree {
 public:
  Tree() {
    for (const auto& entry : fs::directory_iterator(ZELMOR_SOURCE_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("build", 0) != 0 && name != ".git") topLevel_.insert(name);
    }
  }

  // The file a word names, or nothing when it names no path of the tree or of build/bin.
  std::optional<fs::path> PathOf(const std::string& word) const {
    if (IsPattern(word)) return std::nullopt;
    if (word == kBinPrefix) return fs::path(ZELMOR_BIN_DIR);
    if (word.rfind(kBinPrefix + "/", 0) == 0)
      return fs::path(ZELMOR_BIN_DIR) / word.substr(kBinPrefix.size() + 1);
    const size_t slash = word.find('/');
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    if (!topLevel_.count(word.substr(0, slash))) return std::nullopt;
    return fs::path(ZELMOR_SOURCE_DIR) / word;
  }

 private:
  std::set<std::string> topLevel_;
};

// Without a display, so a window test program prints its usage and ends rather than start its
// window library.
std::string UsageOf(const fs::path& program) {
  platform::Process child;
  platform::Process::Request request;
  request.arguments = {program.string(), "--help"};
  request.environment.Unset("DISPLAY");
  request.environment.Unset("WAYLAND_DISPLAY");
  request.output = platform::Process::Output::PipeWithErrors;
  if (!child.Start(request)) return {};
  std::string usage = child.ReadAllOutput();
  child.Wait();
  return usage;
}

std::string Readme() {
  return ReadFile(std::string(ZELMOR_SOURCE_DIR) + "/README.md");
}

TEST(Readme, EveryPathScriptAndProgramItNamesExists) {
  const Tree tree;
  int checked = 0;
  std::set<std::string> scripts;
  for (const Span& span : CodeSpans(Readme())) {
    for (const std::string& word : Words(span.text)) {
      const auto path = tree.PathOf(word);
      if (!path) continue;
      ++checked;
      EXPECT_TRUE(fs::exists(*path)) << word << " (in \"" << span.text << "\")";
      if (word.rfind("scripts/", 0) == 0) {
        scripts.insert(word);
        EXPECT_EQ(::access(path->c_str(), X_OK), 0) << word << " is not executable";
      }
    }
  }
  // A README whose spans were not found at all would pass the loop above.
  EXPECT_GT(checked, 30);
  for (const char* script : {"scripts/start.sh", "scripts/test.sh", "scripts/with-display.sh"})
    EXPECT_TRUE(scripts.count(script)) << script;
}

TEST(Readme, EverySwitchItGivesAProgramIsInThatProgramsUsage) {
  const Tree tree;
  int checked = 0;
  for (const Span& span : CodeSpans(Readme())) {
    std::optional<fs::path> program;
    for (const std::string& word : Words(span.text)) {
      const auto path = tree.PathOf(word);
      if (path && word.rfind(kBinPrefix + "/", 0) == 0 && fs::is_regular_file(*path)) {
        program = path;
      } else if (program && word.rfind("--", 0) == 0) {
        ++checked;
        const std::string option = word.substr(0, word.find('='));
        EXPECT_NE(UsageOf(*program).find(option), std::string::npos)
            << option << " of " << program->filename() << " (in \"" << span.text << "\")";
      }
    }
  }
  EXPECT_GE(checked, 3);
}

// The section on build/bin names its files bare, and groups them with patterns.
TEST(Readme, TheFilesItNamesInBuildBinAreThere) {
  std::vector<std::string> names;
  for (const Span& span : CodeSpans(Readme())) {
    if (span.section.find("build/bin") == std::string::npos) continue;
    if (span.text.find_first_of(" /") != std::string::npos && span.text.back() != '/') continue;
    names.push_back(span.text);
  }
  EXPECT_GE(names.size(), 9u);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(ZELMOR_BIN_DIR))
    files.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
  for (const std::string& name : names) {
    const bool found = std::any_of(files.begin(), files.end(), [&](const std::string& file) {
      return fnmatch(name.c_str(), file.c_str(), 0) == 0;
    });
    EXPECT_TRUE(found) << name << " names no file of build/bin";
  }
}

// The Height Offset's worked example, read from the README and run through the offset check and
// the height Phototagger tags: the typed offset is the separation with its sign reversed, and
// each height the README names is the one the copies get.
TEST(Readme, TheHeightOffsetExampleIsWhatTheCopiesGet) {
  const std::string text = std::regex_replace(Readme(), std::regex("\\s+"), " ");
  EXPECT_EQ(text.find("geoid separation of the area."), std::string::npos)
      << "the separation as it stands gives no height above sea level";
  EXPECT_NE(text.find("with its sign reversed"), std::string::npos);
  const std::regex example(
      "ellipsoidal height ([-0-9.]+) m and GGA gives the geoid separation there as ([-0-9.]+) m; "
      "typed as ([-0-9.]+), the offset makes the copies say ([-0-9.]+) m above sea level, where "
      "([-0-9.]+) typed as it stands would make them say ([-0-9.]+) m, and 0 leaves them at "
      "([-0-9.]+) m\\. An offset beyond 10 km either way is refused\\.");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(text, found, example)) << "the worked example is gone";
  const std::string ellipsoidal = found[1], separation = found[2], typed = found[3];
  EXPECT_EQ(std::stod(typed), -std::stod(separation));
  EXPECT_EQ(found[5].str(), separation);
  const auto tagged = [&](const std::string& offsetText) {
    std::string problem;
    const std::optional<double> offset = ReadHeightOffset(offsetText, problem);
    EXPECT_TRUE(offset) << problem;
    return TaggedHeightText(ellipsoidal, offset ? *offset : 0.0);
  };
  EXPECT_EQ(tagged(typed), found[4].str());
  EXPECT_EQ(tagged(separation), found[6].str());
  EXPECT_EQ(tagged("0"), found[7].str());
  std::string problem;
  EXPECT_TRUE(ReadHeightOffset("10000", problem));
  EXPECT_FALSE(ReadHeightOffset("10000.001", problem));
}

}  // namespace
