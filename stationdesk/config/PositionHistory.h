#pragma once
// [Position History] of the settings file: the twelve positions last used in the command
// wizard, newest first, each stamped with the local date and time it was saved.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stationdesk/config/WizardCommands.h"

class PositionHistory {
 public:
  static constexpr size_t kSlots = 12;
  static constexpr size_t kSlotChars = 63;
  // "yyyy/mm/dd hh:mm:ss " in front of the position.
  static constexpr size_t kStampChars = 20;

  struct Stamp {
    int year, month, day, hour, minute, second;
  };

  void Load(const std::string& settingsPath);
  bool Save(const std::string& settingsPath) const;
  // The filled slots in their order.
  std::vector<std::string> Entries() const;
  // Puts the position in the slot of the same position (case aside), else the first empty one,
  // else the last; then sorts. An entry too long for a slot is not kept (false).
  bool Put(const Stamp& stamp, const WizardPosition& position);

  static std::string EntryText(const Stamp& stamp, const WizardPosition& position);
  // The three texts of an entry, when it holds more than its stamp.
  static std::optional<WizardPosition> PositionOf(std::string_view entry);

 private:
  static std::string StoredEntry(size_t slot, const std::string& settingsPath);
  void Sort();
  std::array<std::string, kSlots> slots_;
};

// OK of the position dialog: "Invalid input." for an empty edit, else each edit one number in
// its range (degrees for the angles), or the refusal naming it.
std::string PositionEntryRefusal(const WizardPosition& position);
