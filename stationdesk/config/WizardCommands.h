#pragma once
// The command wizard's sets and lines, and what happens to a line before it goes out: the
// position placeholders, the number filter of the position edits and the guards of the lists.

#include <string>
#include <string_view>
#include <vector>

struct WizardSet {
  const char* name;
  const char* tip;
  std::vector<const char*> lines;
};
// "Working Mode(Rover)" and "Working Mode(Base)".
const std::vector<WizardSet>& BuiltInWizardSets();
// The lines a set starts with: none for a set the user made.
std::vector<std::string> WizardSetLines(int setIndex);
// The first two entries of every wizard list are the system's and keep their text.
bool WizardRowProtected(long row);

inline constexpr const char* kWizardEditRefused =
    "You can custom a new item, dont't modify the system setting.";
inline constexpr const char* kWizardRemoveRefused = "Dont't modify the system setting.";
inline constexpr const char* kWizardCanceled = "The action was canceled because no setting.";
inline constexpr const char* kWizardOffline = "Faied to apply, Please check the connection.";

struct WizardPosition {
  std::string latitude, longitude, height;
};
// A line holding any of "{Latitude}", "{Longitude}" and "{Ellipsoidal Height}" asks for a
// position before it is sent, so no placeholder goes out as typed.
bool WizardLineNeedsPosition(std::string_view line);
std::string ReplacePositionPlaceholders(std::string line, const WizardPosition& position);
// The text sent for a line, or empty when the line would end the command early.
std::string WizardCommandText(std::string_view line);

// The position edits keep the characters of a number: digits, '-' first only, '.'. The index of
// the first other character, or -1.
long FirstNonNumberCharacter(std::wstring_view text);
