// The command wizard's lines and the position history of the settings file.

#include <gtest/gtest.h>

#include <string>

#include "platform/Profile.h"
#include "stationdesk/config/PositionHistory.h"
#include "stationdesk/config/WizardCommands.h"
#include "tests/common/TempFolder.h"

namespace {

// Year, month, hour and minute are fixed, so the tests order entries by day alone. At(3) is stored
// as "2026/12/03 10:00:00", 19 characters, with one space between it and the position.
PositionHistory::Stamp At(int day, int second = 0) {
  return {2026, 12, day, 10, 0, second};
}

}  // namespace

TEST(WizardCommands, SetsAndTheirLines) {
  EXPECT_EQ(WizardSetLines(0), (std::vector<std::string>{"fix none", "interfacemode auto"}));
  // The size is asserted, not just expected, because the lines below index element 0.
  ASSERT_EQ(WizardSetLines(1).size(), 1u);
  EXPECT_TRUE(WizardLineNeedsPosition(WizardSetLines(1)[0]));
  EXPECT_TRUE(WizardSetLines(2).empty());
  EXPECT_TRUE(WizardLineNeedsPosition("fix none {Longitude}"));
  EXPECT_FALSE(WizardLineNeedsPosition("fix none"));
  EXPECT_TRUE(WizardRowProtected(0) && WizardRowProtected(1) && !WizardRowProtected(2));

  // The template gets a second {Latitude} at its end, and the height is itself the text
  // "{Latitude}". The result shows two rules at once: a placeholder that occurs twice is filled
  // both times, and text that came from a value is not searched again, so the height stays as
  // typed.
  std::string line = ReplacePositionPlaceholders(WizardSetLines(1)[0] + " {Latitude}",
                                                 {"-0.5", "113", "{Latitude}"});
  EXPECT_EQ(line, "fix position -0.5 113 {Latitude} -0.5");
  EXPECT_EQ(WizardCommandText(line), line + "\r\n");
  // A line with a break inside gives empty text, because sending it would give the receiver two
  // commands, the second being freset.
  EXPECT_EQ(WizardCommandText("fix none\r\nfreset"), "");
}

TEST(WizardCommands, NumberFilter) {
  // The index is that of the first refused character, or -1 for none. A minus counts only in
  // front, so "2-2" fails at 1. "22.5.1" passes, since the filter judges characters and not the
  // whole number; PositionEntryRefusal has to catch that form.
  const std::pair<const wchar_t*, long> cases[] = {
      {L"-22.5", -1}, {L"22.5.1", -1}, {L"a22", 0}, {L"2-2", 1},
      {L"--2", 1},    {L"22\n", 2},    {L"", -1},   {L"2\u00b0", 1},
  };
  for (const auto& [text, index] : cases) EXPECT_EQ(FirstNonNumberCharacter(text), index) << index;
}

TEST(PositionHistory, SlotsSortAndSurviveTheFile) {
  TempFolder temp;
  std::string ini = temp / "zelmor.ini";
  PositionHistory history;
  // Nothing has written the file yet, so loading must take a missing file as an empty history.
  history.Load(ini);
  EXPECT_TRUE(history.Entries().empty());

  ASSERT_TRUE(history.Put(At(1), {"22.5", "113.25", "10"}));
  ASSERT_TRUE(history.Put(At(2), {"23", "114", "11"}));
  // The same position again, written in another case, keeps one entry with the newer time.
  ASSERT_TRUE(history.Put(At(3), {"22.5", "113.25", "10"}));
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"2026/12/03 10:00:00 22.5 113.25 10",
                                                         "2026/12/02 10:00:00 23 114 11"}));
  ASSERT_TRUE(history.Save(ini));
  // Slot T0 on disk holds the newest entry, in the same text that Entries() returns.
  EXPECT_EQ(platform::GetPrivateProfileString("Position History", "T0", "", 260, ini),
            "2026/12/03 10:00:00 22.5 113.25 10");

  // Twelve more distinct positions: each new one past the twelfth replaces the oldest.
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(history.Put(At(4 + i), {std::to_string(i), "1", "2"}));
  // Two entries were there already, so fourteen pass through twelve slots and days 2 and 3 fall
  // out. Days 4 to 15 remain, newest first: i = 11 gives the front entry, i = 0 the back one.
  auto entries = history.Entries();
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(entries.front(), "2026/12/15 10:00:00 11 1 2");
  EXPECT_EQ(entries.back(), "2026/12/04 10:00:00 0 1 2");
  ASSERT_TRUE(history.Save(ini));

  PositionHistory again;
  again.Load(ini);
  EXPECT_EQ(again.Entries(), entries);

  // An entry longer than a slot is not kept, so no cut position ever comes back.
  EXPECT_FALSE(again.Put(At(20), {std::string(40, '1'), "1", "2"}));
  // The list was full, so this also shows that a refused Put pushes nothing out.
  EXPECT_EQ(again.Entries(), entries);
}

TEST(PositionHistory, AnEntryBehindAGapComesBackOnce) {
  TempFolder temp;
  std::string ini = temp / "zelmor.ini";
  // T0 is empty, T1 and T2 do not exist and T3 is filled: loading must go on past empty slots
  // instead of stopping at the first.
  ASSERT_TRUE(platform::WritePrivateProfileString("Position History", "T0", "", ini));
  ASSERT_TRUE(platform::WritePrivateProfileString("Position History", "T3",
                                                  "2026/12/01 10:00:00 1 2 3", ini));
  PositionHistory history;
  history.Load(ini);
  // If the save wrote the entry to the front and left it in T3 as well, the next load could list
  // it twice.
  ASSERT_TRUE(history.Save(ini));
  PositionHistory again;
  again.Load(ini);
  EXPECT_EQ(again.Entries(), (std::vector<std::string>{"2026/12/01 10:00:00 1 2 3"}));
}

TEST(PositionHistory, PositionOfAnEntryAndRefusals) {
  auto p = PositionHistory::PositionOf("2026/12/03 10:00:00 22.5 113.25 10");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->latitude + "|" + p->longitude + "|" + p->height, "22.5|113.25|10");
  // The height may be missing and comes back empty. An entry with nothing behind its time gives no
  // position at all.
  auto two = PositionHistory::PositionOf("2026/12/03 10:00:00 22.5 113.25");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->height, "");
  EXPECT_FALSE(PositionHistory::PositionOf("2026/12/03 10:00:00 "));

  // The refusal text is the result, and an empty text means accepted. A blank field gets the
  // general message, which names no field.
  EXPECT_EQ(PositionEntryRefusal({"1", "", "2"}), "Invalid input.");
  // The line break is reported ahead of the range check, which would otherwise name the longitude.
  EXPECT_EQ(PositionEntryRefusal({"1", "2\r\nfreset", "2"}),
            "The input must not hold line breaks or control characters.");
  EXPECT_EQ(PositionEntryRefusal({"1", "2", "3"}), "");
  // What the number filter lets through but is no number in its range.
  const std::pair<WizardPosition, const char*> refused[] = {
      {{"95", "113.25", "10"}, "The Latitude value must be one number from -90 to 90."},
      {{"22.5", "400", "10"}, "The Longitude value must be one number from -180 to 180."},
      {{"22.5", "113", "-99999"},
       "The Ellipsoidal Height value must be one number from -1000 to 10000."},
      {{"-", ".", "1.2.3"}, "The Latitude value must be one number from -90 to 90."},
      {{"22.5", "113", "1.2.3"},
       "The Ellipsoidal Height value must be one number from -1000 to 10000."},
  };
  for (const auto& [position, refusal] : refused)
    EXPECT_EQ(PositionEntryRefusal(position), refusal) << position.latitude;
}

// Entries the file holds from before positions were checked, or edited in it, are not offered,
// and the next save empties their keys.
TEST(PositionHistory, EntriesThatAreNoPositionAreDroppedOnLoad) {
  TempFolder temp;
  std::string ini = temp / "zelmor.ini";
  // Only the second entry passes: the first has latitude 95, the third holds no numbers and the
  // fourth lacks a height. Loading is thus stricter than PositionOf, which accepts an entry
  // without a height.
  const char* stored[] = {"2026/12/01 10:00:00 95 113.25 10", "2026/12/02 10:00:00 22.5 113 10",
                          "2026/12/03 10:00:00 - . 1.2.3", "2026/12/04 10:00:00 22.5 113"};
  for (size_t k = 0; k < std::size(stored); ++k)
    ASSERT_TRUE(platform::WritePrivateProfileString("Position History", "T" + std::to_string(k),
                                                    stored[k], ini));
  PositionHistory history;
  history.Load(ini);
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{stored[1]}));
  ASSERT_TRUE(history.Save(ini));
  PositionHistory again;
  again.Load(ini);
  EXPECT_EQ(again.Entries(), (std::vector<std::string>{stored[1]}));
}
