/*
 * Finds the navigation files that belong to an observation file, and the observation file among
 * converted ones. Candidates are gathered in four groups, from the closest name match to any other
 * file in the folder, and a slot left empty by one group is filled from the next. Names only
 * decide the group; Group::Offer judges each file by the kind RinexKindOfFile reports. Folder
 * listings are sorted, so the choice among equals is repeatable.
 */
#include "phototagger/NavigationFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/Paths.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/FileKind.h"

namespace fs = std::filesystem;

namespace {

// RINEX 3's long names: station, country, source and start in the first 23 characters, then
// the duration, and the data type with the extension.
constexpr std::size_t kLongNameStart = 23;
constexpr std::size_t kDurationLength = 4;  // "_01D"
constexpr std::string_view kLongNavigationEnding = "N.rnx";
// 23 + 4 + 7 = 34 characters, compared exactly, so a long name with an extra field in it does not
// match.
constexpr std::size_t kLongNavigationLength = kLongNameStart + kDurationLength + 7;  // "_MN.rnx"

constexpr int kSlots = 3;  // "n", "g", "c"

std::optional<int> SlotOf(GnssSystem system) {
  switch (system) {
    // A mixed file shares slot 0 with GPS. Systems without a slot give nullopt, and Offer drops
    // their files.
    case GnssSystem::Gps:
    case GnssSystem::Mixed:
      return 0;
    case GnssSystem::Glonass:
      return 1;
    case GnssSystem::BeiDou:
      return 2;
    default:
      return std::nullopt;
  }
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Regular files of a folder by name, so that "first" and "later" do not hang on the order the
// file system happens to give.
std::vector<std::string> FileNamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    std::error_code typeError;
    if (entry.is_regular_file(typeError)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One way of looking, in its order: each slot takes the first file that serves it, except that
// a mixed file takes the "n" slot from a GPS one.
class Group {
 public:
  explicit Group(GnssSystem observed) : observed_(observed) {}

  void Offer(const std::string& path) {
    const std::optional<RinexKind> kind = RinexKindOfFile(path);
    if (!kind || kind->type != RinexFileType::Navigation || !SystemsMeet(observed_, kind->system))
      return;
    const std::optional<int> slot = SlotOf(kind->system);
    if (!slot) return;
    const bool mixed = kind->system == GnssSystem::Mixed;
    // Offered a GPS file, then two mixed ones, slot 0 ends with the first mixed file: it displaces
    // the GPS file, and mixed_ then keeps the second from displacing it. A GPS file offered after
    // a mixed one changes nothing.
    if (best_[*slot].empty() || (mixed && !mixed_[*slot])) {
      best_[*slot] = path;
      mixed_[*slot] = mixed;
    }
  }

  // Slots still empty take this group's files.
  void FillEmpty(std::array<std::string, kSlots>& found) const {
    // Filled slots are left alone, so the order in which groups are asked is their precedence.
    for (int k = 0; k < kSlots; ++k)
      if (found[k].empty()) found[k] = best_[k];
  }

 private:
  GnssSystem observed_;
  std::array<std::string, kSlots> best_;
  std::array<bool, kSlots> mixed_ = {};
};

void OfferLetterNames(Group& group, const fs::path& observation) {
  const std::string path = observation.string();
  for (const char letter : {'n', 'g', 'c'}) {
    for (const char c : {letter, static_cast<char>(std::toupper(letter))}) {
      std::string candidate = path;
      // Only the last character changes, so "site.24o" leads to "site.24n", "site.24N", "site.24g"
      // and so on. The path must not be empty, and the test below keeps the observation from being
      // offered as its own candidate.
      candidate.back() = c;
      if (candidate != path) group.Offer(candidate);
    }
  }
}

void OfferLongNames(Group& group, const fs::path& observation,
                    const std::vector<std::string>& names) {
  const std::string name = observation.filename().string();
  // A shorter name has no complete 23-character start to share, so the long-name search does not
  // apply.
  if (name.size() < kLongNameStart) return;
  for (const std::string& candidate : names) {
    // Station to start time must match exactly, but the duration may differ from the
    // observation's. The system letter is not checked here, as Offer takes the system from
    // RinexKindOfFile.
    if (candidate.size() == kLongNavigationLength &&
        candidate.compare(0, kLongNameStart, name, 0, kLongNameStart) == 0 &&
        candidate[kLongNameStart] == '_' &&
        platform::EndsWithNoCase(candidate, kLongNavigationEnding))
      group.Offer((observation.parent_path() / candidate).string());
  }
}

std::string StemOf(const std::string& name) {
  // Only the last extension goes and case is levelled, so "Site.24O" and "site.nav" have the same
  // stem.
  return Lower(fs::path(name).stem().string());
}

}  // namespace

NavigationFiles FindNavigationBeside(const std::string& observation) {
  const fs::path path(observation);
  const std::optional<RinexKind> kind = RinexKindOfFile(observation);
  // An observation whose kind cannot be told is treated as mixed, so the search still runs.
  const GnssSystem observed = kind ? kind->system : GnssSystem::Mixed;
  // A bare file name has no parent path, and an empty path cannot be listed, so the current folder
  // stands in.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::vector<std::string> names = FileNamesIn(folder);
  const std::string ownName = path.filename().string();
  const std::string ownStem = StemOf(ownName);

  Group letters(observed), longNames(observed), sameStem(observed), others(observed);
  OfferLetterNames(letters, path);
  OfferLongNames(longNames, path, names);
  for (const std::string& name : names) {
    if (name == ownName) continue;
    (StemOf(name) == ownStem ? sameStem : others).Offer((folder / name).string());
  }
  std::array<std::string, kSlots> found;
  // This order is the ranking: last-letter names, long names, same stem, then anything else. Each
  // slot is settled separately, so "n" and "g" may come from different groups.
  for (const Group* group : {&letters, &longNames, &sameStem, &others}) group->FillEmpty(found);
  return {found[0], found[1], found[2]};
}

ConvertedFiles FindConvertedFiles(const std::string& folder, bool firstObservation) {
  std::string byLetter;
  std::string byContent;
  for (const std::string& name : FileNamesIn(folder)) {
    const std::string path = platform::JoinPath(folder, name);
    const std::optional<RinexKind> kind = RinexKindOfFile(path);
    if (!kind || kind->type != RinexFileType::Observation) continue;
    const bool endsInO = std::tolower(static_cast<unsigned char>(name.back())) == 'o';
    // Files whose names end in "o" are kept apart from those recognised by content alone and win
    // whenever there is one.
    std::string& slot = endsInO ? byLetter : byContent;
    // With a.obs, b.24o and c.24o, firstObservation keeps b.24o; without it each later name
    // overwrites the slot and c.24o remains.
    if (slot.empty() || !firstObservation) slot = path;
  }
  ConvertedFiles files;
  files.observation = byLetter.empty() ? byContent : byLetter;
  // Navigation is searched beside the chosen observation only, so with no observation found both
  // parts of the result stay empty.
  if (!files.observation.empty()) files.navigation = FindNavigationBeside(files.observation);
  return files;
}
