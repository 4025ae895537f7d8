// The trajectory marks and the position history as the settings file keeps them. The input is
// the whole settings file. What is read and saved again unchanged reads back the same: the mark
// texts (a height that is no number stored empty), their switches, the centre and the marks taken
// in, and the history's entries. The marks read are then drawn by the trajectory pane around one
// fix, in degrees and in metres.

#include "platform/TextFormat.h"
#include "stationdesk/config/MarkSettingsFile.h"
#include "stationdesk/config/PositionHistory.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/views/TrajectoryModel.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// Files whose texts cannot come back unchanged are left out: the settings reader takes one pair
// of quotes off a value, so a text that is itself quoted loses them on its first read; it drops
// blanks around a value, which a text cut to its buffer may end in; and the writer refuses a
// text with a line break (a lone CR inside a line) rather than break the file.
bool Unwritable(const std::string& text) {
  if (text.empty()) return false;
  const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                      text.back() == text.front();
  constexpr std::string_view kBlanks = " \t\v\f";
  const bool blankEdge = kBlanks.find(text.front()) != std::string_view::npos ||
                         kBlanks.find(text.back()) != std::string_view::npos;
  return quoted || blankEdge || text.find_first_of("\r\n") != std::string::npos;
}

bool SameForm(const MarkForm& a, const MarkForm& b) {
  for (size_t i = 0; i < a.rows.size(); ++i) {
    const MarkForm::Row &x = a.rows[i], &y = b.rows[i];
    if (x.latitude != y.latitude || x.longitude != y.longitude || x.height != y.height ||
        x.enabled != y.enabled)
      return false;
  }
  return a.centre == b.centre;
}

bool SameMarks(const std::array<TrajectoryMark, 4>& a, const std::array<TrajectoryMark, 4>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    const double x[] = {a[i].latitude, a[i].longitude, a[i].height};
    const double y[] = {b[i].latitude, b[i].longitude, b[i].height};
    if (std::memcmp(x, y, sizeof x) != 0 || a[i].enabled != b[i].enabled) return false;
  }
  return true;
}

void CheckMarks(const std::string& path) {
  MarkSettingsFile file(path);
  const MarkForm form = file.Load();
  for (const MarkForm::Row& row : form.rows)
    if (Unwritable(row.latitude) || Unwritable(row.longitude) || Unwritable(row.height)) return;
  fuzz::Check(file.Save(form).written, "the marks read are saved");
  // What the save took: a stored text that was no value is now empty or still undrawn.
  const std::array<TrajectoryMark, 4> marks = file.Marks();
  const int centre = file.CentreType();
  // A height that is no number is not taken: the save stores it empty.
  MarkForm saved = form;
  for (MarkForm::Row& row : saved.rows)
    if (!PlainNumber(row.height)) row.height.clear();
  MarkSettingsFile again(path);
  fuzz::Check(SameForm(again.Load(), saved), "saved unchanged, the mark texts read back the same");
  fuzz::Check(SameMarks(again.Marks(), marks) && again.CentreType() == centre,
              "saved unchanged, the marks and the centre read back the same");

  TrajectoryModel model;
  model.SetMarks(marks, centre);
  MapTrackData fix;
  fix.latitude = 22.5431;
  fix.longitude = 114.0579;
  fix.height = 35;
  fix.quality = 4;
  model.AddPoint(fix, 1000, 24);
  const ColourTable colours{};
  // Recorded, not rasterised: cairo's errors come from the drawing calls, not from the pixels.
  const cairo_rectangle_t extents{0, 0, 160, 120};
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
  for (int pass = 0; pass < 2; ++pass) {
    cairo_t* cr = cairo_create(surface);
    model.Draw(cr, 160, 120, colours, TrajectorySizes::ForScale(0.5));
    fuzz::Check(cairo_status(cr) == CAIRO_STATUS_SUCCESS, "the marks draw without an error");
    cairo_destroy(cr);
    model.ToggleMetreMode();
  }
  cairo_surface_destroy(surface);
}

void CheckHistory(const std::string& path) {
  PositionHistory history;
  history.Load(path);
  const std::vector<std::string> entries = history.Entries();
  for (const std::string& entry : entries)
    if (Unwritable(entry)) return;
  fuzz::Check(entries.size() <= PositionHistory::kSlots, "the history holds at most its slots");
  for (const std::string& entry : entries)
    fuzz::Check(entry.size() <= PositionHistory::kSlotChars, "a history entry fits its slot");
  fuzz::Check(history.Save(path), "the history read is saved");
  PositionHistory again;
  again.Load(path);
  fuzz::Check(again.Entries() == entries, "saved unchanged, the history reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TempFolder folder;
  const std::string path = folder / "stationdesk.ini";
  {
    std::ofstream out(path, std::ios::binary);
    out << fuzz::Text(data, size);
  }
  CheckMarks(path);
  CheckHistory(path);
  return 0;
}
