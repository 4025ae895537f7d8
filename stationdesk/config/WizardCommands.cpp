/*
 * Supplies the built-in command lines and prepares a line for sending. A line for which
 * WizardLineNeedsPosition is true goes through ReplacePositionPlaceholders, and WizardCommandText
 * then checks the finished text and ends it.
 */
#include "stationdesk/config/WizardCommands.h"

#include "stationdesk/core/gnss/CoordinateText.h"

const std::vector<WizardSet>& BuiltInWizardSets() {
  static const std::vector<WizardSet> kSets = {
      {"Working Mode(Rover)", "For receiver", {"fix none", "interfacemode auto"}},
      {"Working Mode(Base)",
       "For Base Station",
       {"fix position {Latitude} {Longitude} {Ellipsoidal Height}"}},
  };
  return kSets;
}

std::vector<std::string> WizardSetLines(int setIndex) {
  const auto& sets = BuiltInWizardSets();
  if (setIndex < 0 || setIndex >= static_cast<int>(sets.size())) return {};
  const auto& lines = sets[static_cast<size_t>(setIndex)].lines;
  return {lines.begin(), lines.end()};
}

bool WizardRowProtected(long row) {
  return row == 0 || row == 1;
}

bool WizardLineNeedsPosition(std::string_view line) {
  for (std::string_view placeholder : {"{Latitude}", "{Longitude}", "{Ellipsoidal Height}"})
    if (line.find(placeholder) != std::string_view::npos) return true;
  return false;
}

namespace {

// The search resumes behind the inserted value, so a value that itself contains the placeholder
// cannot make the loop endless.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  for (size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string ReplacePositionPlaceholders(std::string line, const WizardPosition& position) {
  ReplaceAll(line, "{Latitude}", position.latitude);
  ReplaceAll(line, "{Longitude}", position.longitude);
  ReplaceAll(line, "{Ellipsoidal Height}", position.height);
  return line;
}

std::string WizardCommandText(std::string_view line) {
  // Tested before the line end is added, since CR and LF are control characters themselves.
  if (HasControlCharacter(line)) return {};
  return std::string(line) + "\r\n";
}

// Judges characters, not the whole number: "-12.5" gives -1, "1-2" gives 1 for the misplaced sign,
// and an empty text gives -1.
long FirstNonNumberCharacter(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    bool kept = (c >= L'0' && c <= L'9') || c == L'.' || (c == L'-' && i == 0);
    if (!kept) return static_cast<long>(i);
  }
  return -1;
}
