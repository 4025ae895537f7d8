#pragma once
// What the message pages show of a port map and how their Finish and the rover's Config&Save
// store the boxes into the edited maps. Every box is checked before anything is stored, so a
// refused page keeps nothing of its input.

#include <span>
#include <string>
#include <vector>

#include "stationdesk/config/LogConfigModel.h"
#include "stationdesk/config/MessageTables.h"

// The box text of a base page (RTCM 2, RTCM 3, CMR): "OFF" for no entry or OFF, the period text
// for ONTIME, nothing for another trigger.
std::string BasePageBoxText(const LogConfigEntry* entry);
// The box text of the file-logging page: the period text for ONTIME, else the trigger itself.
std::string FilePageBoxText(const LogConfigEntry* entry);

// A refusal text for the message box, empty when the page was stored.
using PageRefusal = std::string;

// What a message page put into its boxes at its opening (in the order of rows) and the entries
// it showed them from. Finish judges only the boxes changed since; an unchanged box stores the
// entry it was shown from. Empty: every box counts as changed.
struct ShownPage {
  std::vector<std::string> texts;
  PortLogMap entries;
};
// The texts a page shows of a map (base or file-logging page), with a copy of their entries.
ShownPage ShowPage(std::span<const MessageRow> rows, const PortLogMap& map, bool filePage);

// Base page Finish: texts in the order of rows; kind is the page's DiffMessageKind.
PageRefusal FinishBasePage(std::span<const MessageRow> rows, const std::vector<std::string>& texts,
                           int kind, PortLogMap& edited, const ShownPage& shown = {});
// File-logging page Finish, on the FILE map.
PageRefusal FinishFilePage(const std::vector<std::string>& texts, PortLogMap& edited,
                           const ShownPage& shown = {});

// The two boxes of one rover log; format -1 when the log has no format box or no selection.
struct RoverBoxes {
  std::string trigger;
  int format = -1;
};
using RoverPage = std::vector<RoverBoxes>;  // one per RoverLogs() entry

// Fills a rover page from a received port map.
void FillRoverPage(const PortLogMap& received, RoverPage& page);
// Default: GPGGA, GPGSV, GPVTG and RANGE "ontime 1", the others "OFF", every format BINARY.
RoverPage DefaultRoverPage();
// Config&Save's check and store of the four pages (COM1, COM2, USB, FILE order). A log whose
// boxes still show what the edited map shows (the receiver's report after a read-back) is neither
// judged nor stored.
PageRefusal StoreRoverPages(const std::array<RoverPage, 4>& pages, PortLogMaps& edited);
