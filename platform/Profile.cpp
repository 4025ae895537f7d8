/*
 * Looks up and changes settings in an INI file, parsing the whole text afresh on each call.
 * SplitLines turns the text into IniLine records, FindSection and FindKey search them, and a found
 * value is copied out before the text goes away. A write does the same under a FolderLock, splices
 * its change into the text and hands the result to ReplaceFile. The views inside IniLine point
 * into the text they were split from, so that string must outlive them and stay unchanged while
 * they are used.
 */
#include "platform/Profile.h"
#include "platform/TextFormat.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform {
namespace {

// Other covers blank lines, comments and lines without a usable key; lookups pass over them and
// writes keep them.
enum class LineKind { Other, Section, Key };

// One line of the file as offsets into its text, so a write can splice it without touching
// the bytes around it.
struct IniLine {
  // For "a=1\r\nb=2" the first line has begin 0, contentEnd 3 and end 5, the second 5, 8 and 8.
  // Equal contentEnd and end mark a last line that has no line ending.
  std::size_t begin = 0;
  std::size_t contentEnd = 0;  // where the line ending starts
  std::size_t end = 0;         // after the line ending
  LineKind kind = LineKind::Other;
  std::string_view name;  // section name or key
  std::string_view value;
  bool blank = true;
};

// '\r' counts as blank, so one left at the end of a last line without '\n' does not become part of
// a value.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

IniLine ClassifyLine(std::string_view text, std::size_t begin, std::size_t contentEnd,
                     std::size_t end) {
  IniLine line{begin, contentEnd, end, LineKind::Other, {}, {}, true};
  const std::string_view content = Trim(text.substr(begin, contentEnd - begin));
  line.blank = content.empty();
  // Tested before the search for '=', so ";a=1" stays a comment and does not become a key.
  if (content.empty() || content.front() == ';') return line;
  if (content.front() == '[') {
    const std::size_t close = content.find(']');
    line.kind = LineKind::Section;
    // For "[ A ]" close is 4, so " A " is taken and trimmed to "A". Without a ']' the name runs to
    // the end of the line; text after the ']' is ignored.
    line.name = Trim(content.substr(1, close == std::string_view::npos ? close : close - 1));
    return line;
  }
  // The first '=' splits the line: "a=b=c" is the key "a" with the value "b=c".
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return line;
  const std::string_view key = Trim(content.substr(0, equals));
  if (key.empty()) return line;
  line.kind = LineKind::Key;
  line.name = key;
  line.value = Trim(content.substr(equals + 1));
  return line;
}

std::vector<IniLine> SplitLines(std::string_view text) {
  std::vector<IniLine> lines;
  // A UTF-8 byte-order mark from an editor stays in the file but is not part of the first line.
  std::size_t begin = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (begin < text.size()) {
    const std::size_t newline = text.find('\n', begin);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    std::size_t contentEnd = newline == std::string_view::npos ? text.size() : newline;
    if (newline != std::string_view::npos && contentEnd > begin && text[contentEnd - 1] == '\r') {
      --contentEnd;
    }
    lines.push_back(ClassifyLine(text, begin, contentEnd, end));
    // Each line begins where the one before it ended, so the offsets cover the text without gaps
    // and can be used to splice it.
    begin = end;
  }
  return lines;
}

// The lines of the first section of that name: [first, last) indexes, first being its header.
struct SectionRange {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<IniLine>& lines,
                                        std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != LineKind::Section || !EqualsNoCase(lines[i].name, section)) {
      continue;
    }
    // The section runs to the next header of whatever name, or to the last line: with headers at 0
    // and 4 in seven lines the ranges are {0, 4} and {4, 7}.
    std::size_t end = i + 1;
    while (end < lines.size() && lines[end].kind != LineKind::Section) ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

// The result points into lines and is valid only as long as that vector; nullptr when the section
// lacks the key.
const IniLine* FindKey(const std::vector<IniLine>& lines, SectionRange range,
                       std::string_view key) {
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    if (lines[i].kind == LineKind::Key && EqualsNoCase(lines[i].name, key)) {
      return &lines[i];
    }
  }
  return nullptr;
}

std::string_view StripOneQuotePair(std::string_view value) {
  // The size test keeps a lone quote from matching itself as both ends. Blanks inside the quotes
  // survive, because trimming happened before.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The whole file; nullopt when it cannot be read (a missing file reads as empty when allowed).
std::optional<std::string> ReadWholeFile(const std::string& path, bool missingIsEmpty) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    struct stat status {};
    // Only a file that does not exist reads as empty. One that exists but cannot be opened must
    // give nullopt, or a write would replace it with a file holding a single key.
    if (missingIsEmpty && ::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
      return std::string();
    }
    return std::nullopt;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(contents).str();
}

// A key that is present without a value gives an empty string, not nullopt, so callers can tell it
// from a missing key.
std::optional<std::string> LookUp(std::string_view section, std::string_view key,
                                  const std::string& path) {
  section = Trim(section);
  key = Trim(key);
  const std::optional<std::string> text = ReadWholeFile(path, false);
  if (!text) return std::nullopt;
  const std::vector<IniLine> lines = SplitLines(*text);
  const std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return std::nullopt;
  const IniLine* line = FindKey(lines, *range, key);
  if (!line) return std::nullopt;
  return std::string(StripOneQuotePair(line->value));
}

// Cut to bufferLength - 1 bytes, but never inside a UTF-8 character: half a character would
// make the whole text unreadable to the windows.
std::string CutToBuffer(std::string_view text, std::size_t bufferLength) {
  // Without this test bufferLength - 1 would wrap round to the largest size and nothing would be
  // cut.
  if (bufferLength == 0) return std::string();
  return std::string(text.substr(0, Utf8Boundary(text, std::min(text.size(), bufferLength - 1))));
}

// The first line ending decides for the whole file; a text without one gets "\n".
std::string LineEndingOf(std::string_view text) {
  const std::size_t newline = text.find('\n');
  if (newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r') return "\r\n";
  return "\n";
}

// write() may take fewer bytes than asked, so the rest is offered again until none is left; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes the new contents beside the file and renames it over the old one, so a reader sees
// either the old file or the new one, never a part.
bool ReplaceFile(const std::string& path, std::string_view contents) {
  // Through a symbolic link to the file it names; a link to nothing is replaced by a new file.
  std::string target = path;
  // Renaming onto the link itself would replace the link and leave the file behind it unchanged.
  // The resolved path comes from malloc, hence the free.
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }
  struct stat status {};
  const bool exists = ::stat(target.c_str(), &status) == 0;
  // The temporary file lies in the target's folder because rename() works only within one file
  // system.
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file for its owner alone, so the old file's permission bits are carried
  // over; a new file gets 0644.
  const mode_t mode = exists ? (status.st_mode & 07777) : 0644;
  // The data is forced to disk before the rename, so that after a crash the name does not lead to
  // a file whose contents were never stored.
  const bool written = WriteAll(fd, contents) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Serialises writers of the files in one folder, across threads and programs alike, so that two
// read-modify-write cycles cannot lose each other's key. Readers need no lock: they see the old
// or the new file.
class FolderLock {
 public:
  explicit FolderLock(const std::string& filePath) {
    // The folder is locked and not the file, because ReplaceFile puts a new file under the name
    // and a lock on the old one would no longer keep anybody out.
    const std::string parent = std::filesystem::path(filePath).parent_path().string();
    const std::string folder = parent.empty() ? "." : parent;
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// Refuses texts that ClassifyLine would split elsewhere: key "a=b" with value "1" would read back
// as key "a" with value "b=1", and section "a]b" as "a".
bool SafeToWrite(std::string_view section, std::string_view key, std::string_view value) {
  const auto hasLineBreak = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
  if (Trim(key).empty() || key.find('=') != std::string_view::npos) return false;
  // A line starting with one of these would be read as a section header or a comment. Trim(key) is
  // known not to be empty here, which front() requires.
  if (Trim(key).front() == '[' || Trim(key).front() == ';') return false;
  return section.find(']') == std::string_view::npos;
}

// Removes spaces only, unlike Trim, which also takes tabs and works at both ends.
std::string_view WithoutTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t bufferLength,
                                    const std::string& path) {
  const std::optional<std::string> value = LookUp(section, key, path);
  // A key with an empty value gives the empty text here, not the default, while
  // GetPrivateProfileInt falls back to its default.
  return CutToBuffer(value ? std::string_view(*value) : WithoutTrailingSpaces(defaultValue),
                     bufferLength);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::string& path) {
  const std::optional<std::string> value = LookUp(section, key, path);
  if (!value || value->empty()) return defaultValue;
  std::size_t i = 0;
  const bool negative = (*value)[0] == '-';
  if ((*value)[0] == '-' || (*value)[0] == '+') ++i;
  long long number = 0;
  for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
    number = number * 10 + ((*value)[i] - '0');
    // Stops before long long can overflow. The bound is one above INT_MAX so that "-2147483648" is
    // still read in full and gives INT_MIN; larger numbers are clamped below.
    if (number > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) number = -number;
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
  if (!SafeToWrite(section, key, value)) return false;
  // Taken before the file is read and held until ReplaceFile has returned, so that another
  // writer's change cannot fall between the two.
  const FolderLock lock(path);
  std::optional<std::string> text = ReadWholeFile(path, true);
  if (!text) return false;
  const std::string eol = LineEndingOf(*text);
  const std::vector<IniLine> lines = SplitLines(*text);
  const std::string trimmedKey(Trim(key));
  const std::optional<SectionRange> range = FindSection(lines, Trim(section));

  if (!range) {
    if (!text->empty() && text->back() != '\n') *text += eol;
    *text +=
        "[" + std::string(Trim(section)) + "]" + eol + trimmedKey + "=" + std::string(value) + eol;
  } else if (const IniLine* line = FindKey(lines, *range, trimmedKey)) {
    // Keeps the file's own spelling of the key. The new line is built as a separate string first,
    // because line->name points into the text that replace() changes.
    const std::string replacement = std::string(line->name) + "=" + std::string(value);
    text->replace(line->begin, line->contentEnd - line->begin, replacement);
  } else {
    // A new key goes after the section's last line that is not blank, so the blank lines before
    // the next header stay there. In "[A]\nx=1\n\n[B]\n" it is inserted at offset 8, right after
    // "x=1\n".
    std::size_t last = range->header;
    for (std::size_t i = range->header + 1; i < range->end; ++i) {
      if (!lines[i].blank) last = i;
    }
    std::string entry = trimmedKey + "=" + std::string(value) + eol;
    // That line is the last of the file and has no line ending, so one is put first; otherwise the
    // new key would be joined to it.
    if (lines[last].end == lines[last].contentEnd) entry.insert(0, eol);
    text->insert(lines[last].end, entry);
  }
  return ReplaceFile(path, *text);
}

std::vector<std::pair<std::string, std::string>> GetPrivateProfileSection(std::string_view section,
                                                                          const std::string& path) {
  std::vector<std::pair<std::string, std::string>> keys;
  const std::optional<std::string> text = ReadWholeFile(path, false);
  if (!text) return keys;
  const std::vector<IniLine> lines = SplitLines(*text);
  const std::optional<SectionRange> range = FindSection(lines, section);
  if (!range) return keys;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    if (lines[i].kind != LineKind::Key) continue;
    bool seen = false;
    // Compared without regard to case and keeping the first, so the list agrees with what FindKey
    // returns for each name.
    for (const auto& [name, unused] : keys) seen = seen || EqualsNoCase(name, lines[i].name);
    if (!seen) {
      keys.emplace_back(std::string(lines[i].name), std::string(StripOneQuotePair(lines[i].value)));
    }
  }
  return keys;
}

}  // namespace platform
