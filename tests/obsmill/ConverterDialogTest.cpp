// The converter dialog under a virtual display: what the controls put into the request, the
// worker with Process disabled, the start-time question from the worker, batch files and the
// batch template. No test waits on a modal window: the dialog script answers them.

#include "obsmill/BatchRunner.h"
#include "obsmill/CApproxTimeDlg.h"
#include "obsmill/CConverterDlg.h"
#include "obsmill/ConversionRun.h"
#include "obsmill/ConverterChoices.h"
#include "obsmill/GnssTime.h"
#include "platform/DialogScript.h"
#include "platform/ManualResetEvent.h"
#include "platform/RealClock.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"
#include "tests/obsmill/RinexLint.h"
#include "tests/obsmill/RtcmStream.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// The machine's clock, for the dialogs whose runs print the time they ran.
const platform::RealClock kMachineClock;

// The real conversion, in place of a fixture's recording one.
ConversionResult MachineConversion(const ConversionRequest& request, LeapSecondCarry& leap,
                                   ConversionProgress* progress) {
  return ConvertRecording(request, leap, progress, kMachineClock);
}

using platform::DialogScript;

std::vector<std::string> BoxTextsOf(const DialogScript& script) {
  std::vector<std::string> texts;
  for (const auto& box : script.Boxes()) texts.push_back(box.text);
  return texts;
}

TEST(ConverterChoices, AChosenFileSetsFolderStationMarkerAndFormat) {
  struct Case {
    const char* path;
    bool batch;
    const char* folder;
    const char* station;
    const char* marker;
    std::optional<SourceFormat> format;  // none: the list stays as it is
  };
  const Case cases[] = {
      {"/data/ST01_ABC_07.UBX", false, "/data", "ST01_ABC_07", "ABC", SourceFormat::kUbx},
      {"/data/base.rtcm", false, "/data", "base", "", SourceFormat::kRtcm3},
      {"/data/rover_1.log", false, "/data", "rover_1", "", SourceFormat::kKr230},
      {"/data/rover.Rtcm", false, "/data", "rover", "", std::nullopt},
      // Only the extension makes a batch file: "ini" in a folder name does not.
      {"/mini/a.dat", false, "/mini", "a", "", std::nullopt},
      {"/data/Training/list.INI", true, "", "", "", std::nullopt},
      {"/data/ZelmorConfig.ini", true, "", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const SourceChoice choice = ChooseSource(c.path);
    EXPECT_EQ(choice.isBatch, c.batch) << c.path;
    EXPECT_EQ(choice.savePath, c.folder) << c.path;
    EXPECT_EQ(choice.stationName, c.station) << c.path;
    EXPECT_EQ(choice.markerNumber, c.marker) << c.path;
    EXPECT_EQ(choice.sourceFormat, c.format) << c.path;
  }
}

// Real recordings under names that say nothing, or the wrong thing: the frames they hold decide.
TEST(ConverterChoices, TheFramesAFileHoldsSetItsFormat) {
  TempFolder folder;
  const std::string fixtures = std::string(ZELMOR_FIXTURES) + "/obsmill/";
  const struct {
    const char* name;
    const char* fixture;
    std::optional<SourceFormat> format;
  } cases[] = {
      {"rover.BIN", "ubx/pygnssutils_testobsnavdata.ubx", SourceFormat::kUbx},
      {"BASE.Rtcm", "rtcm3/qzsl6tool_20221213-010900_oem729.rtcm", SourceFormat::kRtcm3},
      {"session.log", "rcvr1_session.dat", SourceFormat::kKr230},
      {"session.UBX", "rcvr1_session.dat", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write(c.name, ReadFile(fixtures + c.fixture).substr(0, 65536));
    EXPECT_EQ(ChooseSource(path).sourceFormat, c.format) << c.name;
  }
}

TEST(ConverterChoices, StartTimeTextsGiveWeekAndSeconds) {
  int week = 0;
  double seconds = 0;
  ASSERT_TRUE(ParseApproxStartTime("2024/01/01", "00:00:00", week, seconds));
  EXPECT_EQ(week, 2295);
  EXPECT_DOUBLE_EQ(seconds, 86400.0);
  ASSERT_TRUE(ParseApproxStartTime("2022/12/13", "01:09:22.5", week, seconds));
  EXPECT_EQ(week, 2240);
  EXPECT_DOUBLE_EQ(seconds, 2 * 86400.0 + 4162.5);
  EXPECT_FALSE(ParseApproxStartTime("2022-12-13", "01:09:22", week, seconds));
  EXPECT_FALSE(ParseApproxStartTime("2022/13/13", "01:09:22", week, seconds));
  EXPECT_FALSE(ParseApproxStartTime("2022/12/13", "25:09:22", week, seconds));
}

// Each field is a checked number in its range, so no year, however large, makes the calendar
// conversion run long or the week come out as garbage.
TEST(ConverterChoices, StartTimeFieldsOutsideTheirRangesAreRefused) {
  const std::pair<const char*, const char*> refused[] = {
      {"2147483647/01/01", "00:00:00"}, {"99999999999/01/01", "00:00:00"},
      {"2101/01/01", "00:00:00"},       {"1980/12/31", "00:00:00"},
      {"2023/02/29", "00:00:00"},       {"2024/1/1/1", "00:00:00"},
      {"2024/01/01", "00:60:00"},       {"2024/01/01", "00:00:61"},
      {"2024/01/01", "00:00:nan"},      {"2024/01/01", "00:00:-1"},
      {"2024/01/01", "00:00:1x"},       {"2024//01", "00:00:00"},
  };
  int week = -1;
  double seconds = -1;
  for (const auto& [date, time] : refused)
    EXPECT_FALSE(ParseApproxStartTime(date, time, week, seconds)) << date << ' ' << time;
  ASSERT_TRUE(ParseApproxStartTime("2100/12/31", "23:59:60.5", week, seconds));
  const CalendarTime back = GpsWeekToCalendar(week, seconds - 1.0, CalendarRounding::kExact);
  EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day, 21001231);
  EXPECT_EQ(back.hour * 3600 + back.minute * 60 + back.seconds, 86399.5);
  ASSERT_TRUE(ParseApproxStartTime(" 2024 / 2 / 29 ", "1:2:3", week, seconds));
  EXPECT_EQ(GpsWeekToCalendar(week, seconds, CalendarRounding::kExact).day, 29);
}

class ConverterDialog : public testing::Test {
 protected:
  ConverterDialog() {
    dialog.SetConverter(
        [this](const ConversionRequest& request, LeapSecondCarry&, ConversionProgress* progress) {
          std::lock_guard<std::mutex> lock(mutex);
          requests.push_back(request);
          if (progress) progress->OnEpochsProcessed(100);
          ConversionResult result;
          result.code = 0;
          return result;
        });
  }

  void Click(int id) {
    wxWindow* control = dialog.FindWindow(id);
    ASSERT_NE(control, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
  }

  void Tick(int id, bool on) {
    auto* box = static_cast<wxCheckBox*>(dialog.FindWindow(id));
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
  }

  void Select(int id, int index) {
    static_cast<wxChoice*>(dialog.FindWindow(id))->SetSelection(index);
  }
  std::string Text(int id) {
    return static_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue().utf8_string();
  }
  bool ProcessEnabled() { return dialog.FindWindow(CConverterDlg::ID_PROCESS)->IsEnabled(); }

  // Pumps the window thread until the worker has finished and Process is back.
  bool WaitForRun() {
    return Pump([this] { return !dialog.Running() && ProcessEnabled(); }, std::chrono::seconds(60));
  }

  std::vector<std::string> BoxTexts() { return BoxTextsOf(script); }

  std::string Touch(const std::string& name) {
    const fs::path path = dir / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path.string();
  }

  DialogScript script;
  TempFolder temp;
  fs::path dir{temp.Path()};
  std::mutex mutex;
  std::vector<ConversionRequest> requests;
  CConverterDlg dialog{nullptr, kMachineClock};
};

TEST_F(ConverterDialog, EveryOptionReachesTheRequest) {
  EXPECT_FALSE(ProcessEnabled());
  dialog.TakeDroppedFile(Touch("ST01_ABC_07.UBX"));
  EXPECT_TRUE(ProcessEnabled());
  EXPECT_EQ(Text(CConverterDlg::IDC_STATION), "ST01_ABC_07");
  EXPECT_EQ(Text(CConverterDlg::IDC_MARKER), "ABC");
  EXPECT_EQ(Text(CConverterDlg::IDC_SAVE_PATH), dir.string());

  ConversionRequest r = dialog.RequestFromControls();
  EXPECT_EQ(r.sourceFormat, SourceFormat::kUbx);
  EXPECT_DOUBLE_EQ(r.rinexVersion, 3.02);
  EXPECT_TRUE(r.gps && r.glonass && r.bds && r.galileo);
  EXPECT_FALSE(r.positionList);
  EXPECT_EQ(r.interval, std::nullopt);  // automatic

  Select(CConverterDlg::IDC_VERSION, 0);
  Tick(CConverterDlg::IDC_GLO, false);
  Tick(CConverterDlg::IDC_GAL, false);
  Tick(CConverterDlg::IDC_POS, true);
  Tick(CConverterDlg::IDC_TIME_INTERVAL, true);
  r = dialog.RequestFromControls();
  EXPECT_DOUBLE_EQ(r.rinexVersion, 2.10);
  EXPECT_TRUE(r.gps && !r.glonass && r.bds && !r.galileo);
  EXPECT_TRUE(r.positionList);
  EXPECT_EQ(r.interval, 1.0);  // ticking selects "1"
  Select(CConverterDlg::IDC_INTERVAL, 9);
  EXPECT_EQ(dialog.RequestFromControls().interval, 0.0);  // as recorded
  // Unticked, the interval is automatic again.
  Tick(CConverterDlg::IDC_TIME_INTERVAL, false);
  EXPECT_EQ(dialog.RequestFromControls().interval, std::nullopt);
}

TEST_F(ConverterDialog, ProcessStaysDisabledWhileTheWorkerRuns) {
  platform::ManualResetEvent release;
  dialog.SetConverter(
      [&](const ConversionRequest&, LeapSecondCarry&, ConversionProgress* progress) {
        progress->OnEpochsProcessed(300);
        release.Wait();
        return ConversionResult{};
      });
  dialog.TakeDroppedFile(Touch("rover.dat"));
  // No constellation ticked: GPS is converted.
  for (int id : {CConverterDlg::IDC_GPS, CConverterDlg::IDC_GLO, CConverterDlg::IDC_BDS,
                 CConverterDlg::IDC_GAL}) {
    Tick(id, false);
  }
  Select(CConverterDlg::IDC_SOURCE_FORMAT, 3);
  Click(CConverterDlg::ID_PROCESS);
  // The count reaches the window by an event from the worker, which is still converting.
  EXPECT_TRUE(Pump([this] { return Text(CConverterDlg::IDC_EPOCHS) == "300"; }));
  EXPECT_TRUE(dialog.Running());
  EXPECT_FALSE(ProcessEnabled());
  Click(CConverterDlg::ID_PROCESS);  // refused while running
  EXPECT_FALSE(ProcessEnabled());
  release.Set();
  ASSERT_TRUE(WaitForRun());
  // The held run returns a result that kept no file.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Finished. Nothing was written."});
  EXPECT_TRUE(static_cast<wxCheckBox*>(dialog.FindWindow(CConverterDlg::IDC_GPS))->GetValue());
}

TEST_F(ConverterDialog, RtcmAsksTheStartTimeFromTheWorkerAndConvertsTheRealRecording) {
  const fs::path source = dir / "base_site.rtcm";
  fs::copy_file(
      std::string(ZELMOR_FIXTURES) + "/obsmill/rtcm3/qzsl6tool_20221213-010900_oem729.rtcm",
      source);
  dialog.SetConverter(MachineConversion);
  dialog.TakeDroppedFile(source.string());
  script.FinishNextDialog(wxID_OK, [](wxDialog& d) {
    static_cast<wxTextCtrl*>(d.FindWindow(CApproxTimeDlg::IDC_DATE))->ChangeValue("2022/12/13");
    static_cast<wxTextCtrl*>(d.FindWindow(CApproxTimeDlg::IDC_TIME))->ChangeValue("01:00:00");
    static_cast<wxChoice*>(d.FindWindow(CApproxTimeDlg::IDC_BASE_TYPE))->SetSelection(2);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    d.GetEventHandler()->ProcessEvent(ok);
  });
  Click(CConverterDlg::ID_PROCESS);
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(script.DialogsRun(), 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Finished."});
  const std::string text = ReadFile((dir / "base_site.22o").string());
  // The base type chosen names no receiver: the header takes the stream's own 1033 names.
  EXPECT_EQ(text.find("KR260"), std::string::npos);
  const size_t receiver = text.find("REC # / TYPE / VERS");
  ASSERT_NE(receiver, std::string::npos);
  EXPECT_NE(text.substr(receiver - 40, 20), std::string(20, ' '));
  EXPECT_EQ(LintObservationFile(text).epochs, 60);
  // The count the run ended with, though it never reached a hundred to report on the way.
  EXPECT_EQ(Text(CConverterDlg::IDC_EPOCHS), "60");
}

// The start time the dialog proposes is the file's time, the recording's end, however far
// from its start: accepted as proposed, a GLONASS-first stream keeps every system and date,
// also across the end of a week (an epoch at time of week 0.000) with the start a day after it.
TEST(ConverterDialogInput, TheProposedStartTimeHoursOffGivesTheFilesOfTheExactStart) {
  const std::string recording =
      std::string(ZELMOR_FIXTURES) + "/obsmill/rtcm3/qzsl6tool_20221213-010900_oem729.rtcm";
  constexpr int kWeek = 2240;
  constexpr double kFirstGps = kWeek * 604800.0 + 176963.0;  // Tuesday 2022-12-13 01:09:23
  constexpr double kWeekEnd = (kWeek + 1) * 604800.0;
  struct Case {
    const char* what;
    double shift;         // the stream moved by this many seconds
    double proposedLate;  // the file's time after the stream's first GPS time
  };
  const Case cases[] = {
      {"the file's time 13 h late", 0.0, 13 * 3600.0},
      {"the file's time 24 h late", 0.0, 24 * 3600.0},
      {"the file's time 13 h early", 0.0, -13 * 3600.0},
      {"across the week's end, the file's time a day after it", kWeekEnd - 30.0 - kFirstGps,
       30.0 + 86400.0},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const std::string recorded = ReadFile(recording);
    RtcmStream stream(std::vector<uint8_t>(recorded.begin(), recorded.end()), kWeek);
    stream.Shift(c.shift);
    const std::vector<uint8_t> bytes = stream.Bytes();
    const std::string source = temp.File("base.rtcm");
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    // The file's time as the PC clock (UTC) gives it; GPS time is 18 s ahead.
    const double proposed = kFirstGps + c.shift + c.proposedLate - 18.0;
    const timespec mtime{static_cast<time_t>(std::llround(proposed) + 315964800), 0};
    const timespec times[2] = {mtime, mtime};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    // The same stream with the exact start, for comparison.
    fs::create_directories(temp.Path() + "/exact");
    ConversionRequest exact;
    exact.sourcePath = source;
    exact.saveFolder = temp.Path() + "/exact";
    exact.stationName = "base";
    exact.sourceFormat = SourceFormat::kRtcm3;
    const double start = kFirstGps + c.shift;
    exact.startWeek = static_cast<int>(std::floor(start / 604800.0));
    exact.startSeconds = start - *exact.startWeek * 604800.0;
    LeapSecondCarry leap;
    ASSERT_EQ(ConvertRecording(exact, leap, nullptr, platform::RealClock()).code, 0) << c.what;

    DialogScript script;
    auto* dialog = new CConverterDlg(nullptr, kMachineClock);
    dialog->Show();
    dialog->TakeDroppedFile(source);
    std::string proposedTime;
    script.FinishNextDialog(wxID_OK, [&](wxDialog& d) {
      proposedTime = static_cast<wxTextCtrl*>(d.FindWindow(CApproxTimeDlg::IDC_DATE))
                         ->GetValue()
                         .utf8_string() +
                     " " +
                     static_cast<wxTextCtrl*>(d.FindWindow(CApproxTimeDlg::IDC_TIME))
                         ->GetValue()
                         .utf8_string();
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      d.GetEventHandler()->ProcessEvent(ok);
    });
    RealInput input;
    ASSERT_TRUE(input.Click(dialog->FindWindow(CConverterDlg::ID_PROCESS))) << c.what;
    ASSERT_TRUE(Pump(
        [&] {
          const std::vector<std::string> boxes = BoxTextsOf(script);
          return !boxes.empty() && boxes.back() == "Finished.";
        },
        std::chrono::seconds(60)))
        << c.what;
    EXPECT_EQ(BoxTextsOf(script), std::vector<std::string>{"Finished."}) << c.what;
    EXPECT_EQ(proposedTime.substr(0, 16),
              RinexEpochText(proposed).substr(0, 16).replace(4, 1, "/").replace(7, 1, "/").replace(
                  13, 1, ":"))
        << c.what;
    dialog->Destroy();
    PumpUntilDeleted(dialog);

    for (const auto& entry : fs::directory_iterator(temp.Path() + "/exact")) {
      const std::string name = entry.path().filename().string();
      const std::string mine = ReadFile(temp.Path() + "/" + name);
      const std::string theirs = ReadFile(entry.path().string());
      // The header's program date is the PC clock's.
      const auto body = [](const std::string& text) {
        const size_t pgm = text.find("PGM / RUN BY / DATE");
        return pgm == std::string::npos ? text : text.substr(pgm + 20);
      };
      EXPECT_EQ(body(mine), body(theirs)) << c.what << ": " << name;
    }
  }
}

namespace {

constexpr const char* kCancelQuestion = "The conversion is still running. Cancel it and quit?";

// Holds the real conversion at its first report of the share read until the dialog cancels it,
// so that the cancel comes in the middle of the file on any machine.
class HeldProgress : public ConversionProgress {
 public:
  explicit HeldProgress(ConversionProgress& dialog) : dialog_(dialog) {}
  void OnEpochsProcessed(int count) override { dialog_.OnEpochsProcessed(count); }
  void OnShareRead(int percent) override {
    dialog_.OnShareRead(percent);
    WaitUntil([this] { return dialog_.CancelRequested(); });
  }
  bool CancelRequested() override { return dialog_.CancelRequested(); }

 private:
  ConversionProgress& dialog_;
};

}  // namespace

// Quit during a run, clicked as a person clicks it, asks, cancels the run at its next frame,
// removes its unfinished files, says so, and closes the dialog once the worker is done.
TEST(ConverterDialogInput, QuitDuringARunCancelsItAndLeavesNoFile) {
  DialogScript script;
  TempFolder temp;
  const std::string source = temp.File("site.dat");
  fs::copy_file(std::string(ZELMOR_FIXTURES) + "/obsmill/rcvr1_session.dat", source);
  auto* dialog = new CConverterDlg(nullptr, kMachineClock);
  wxWeakRef<CConverterDlg> alive(dialog);
  dialog->SetConverter(
      [](const ConversionRequest& request, LeapSecondCarry& leap, ConversionProgress* progress) {
        HeldProgress held(*progress);
        return ConvertRecording(request, leap, &held, kMachineClock);
      });
  dialog->Show();
  dialog->TakeDroppedFile(source);
  static_cast<wxChoice*>(dialog->FindWindow(CConverterDlg::IDC_SOURCE_FORMAT))->SetSelection(5);
  RealInput input;
  ASSERT_TRUE(input.Click(dialog->FindWindow(CConverterDlg::ID_PROCESS)));
  auto* share = static_cast<wxGauge*>(dialog->FindWindow(CConverterDlg::IDC_SHARE_READ));
  ASSERT_TRUE(Pump([&] { return share->GetValue() > 0; }));
  EXPECT_LT(share->GetValue(), 100);

  script.AnswerNextBox(platform::IDYES);
  ASSERT_TRUE(input.Click(dialog->FindWindow(CConverterDlg::ID_QUIT)));
  ASSERT_TRUE(Pump([&] { return !alive; }));
  const auto boxes = script.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kCancelQuestion);
  EXPECT_EQ(boxes[1].text, std::string(kConversionCancelledText) + "\n" + source);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(temp.Path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"site.dat"});
}

// The dialog on the screen with a source chosen; its run holds until released or cancelled.
class HeldRunDialog {
 public:
  explicit HeldRunDialog(const std::string& source)
      : dialog(new CConverterDlg(nullptr, kMachineClock)) {
    alive = dialog;
    dialog->SetConverter(
        [this](const ConversionRequest&, LeapSecondCarry&, ConversionProgress* progress) {
          WaitUntil([&] { return release.load() || progress->CancelRequested(); });
          ConversionResult result;
          result.code = 0;
          result.cancelled = progress->CancelRequested();
          return result;
        });
    dialog->Show();
    dialog->TakeDroppedFile(source);
    static_cast<wxChoice*>(dialog->FindWindow(CConverterDlg::IDC_SOURCE_FORMAT))->SetSelection(5);
  }
  ~HeldRunDialog() {
    release = true;
    if (!alive) return;
    Pump([this] { return !alive || (!dialog->Running() && ProcessEnabled()); });
    if (alive) dialog->Destroy();
    PumpUntilDeleted(dialog);
  }
  wxWindow* Control(int id) { return dialog->FindWindow(id); }
  bool ProcessEnabled() { return Control(CConverterDlg::ID_PROCESS)->IsEnabled(); }

  CConverterDlg* dialog;
  wxWeakRef<CConverterDlg> alive;
  std::atomic<bool> release{false};
};

// Process hands the focus on as it disables itself, so Escape during the run asks as Quit does.
TEST(ConverterDialogInput, EscapeAfterProcessAsksToCancelTheRun) {
  DialogScript script;
  TempFolder temp;
  HeldRunDialog held(temp.Write("site.dat", "x"));
  RealInput input;
  ASSERT_TRUE(input.Click(held.Control(CConverterDlg::ID_PROCESS)));
  ASSERT_TRUE(Pump([&] { return held.dialog->Running(); }));
  script.AnswerNextBox(platform::IDYES);
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
  ASSERT_TRUE(Pump([&] { return !held.alive; }));
  EXPECT_EQ(BoxTextsOf(script), std::vector<std::string>{kCancelQuestion});
}

// The run ends while its cancel question is open: no box goes over the question, Yes then quits
// at once and No keeps the dialog, which says "Finished." after the question.
TEST(ConverterDialogInput, ARunThatEndsUnderItsCancelQuestionLeavesNothingToCancel) {
  struct Case {
    int answer;
    bool closes;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {platform::IDYES, true, {kCancelQuestion}},
      {platform::IDNO, false, {kCancelQuestion, "Finished."}},
  };
  TempFolder temp;
  const std::string source = temp.Write("site.dat", "x");
  for (const Case& c : cases) {
    DialogScript script;
    HeldRunDialog held(source);
    RealInput input;
    ASSERT_TRUE(input.Click(held.Control(CConverterDlg::ID_PROCESS)));
    ASSERT_TRUE(Pump([&] { return held.dialog->Running(); }));
    size_t boxesUnderTheQuestion = 0;
    script.AnswerNextBox(c.answer, [&] {
      held.release = true;
      EXPECT_TRUE(Pump([&] { return held.ProcessEnabled(); }));
      boxesUnderTheQuestion = script.Boxes().size();
    });
    ASSERT_TRUE(input.Click(held.Control(CConverterDlg::ID_QUIT)));
    ASSERT_TRUE(
        Pump([&] { return !held.alive == c.closes && script.Boxes().size() == c.boxes.size(); }));
    EXPECT_EQ(boxesUnderTheQuestion, 1u) << c.answer;
    EXPECT_EQ(BoxTextsOf(script), c.boxes) << c.answer;
    EXPECT_EQ(!held.alive, c.closes) << c.answer;
  }
}

TEST_F(ConverterDialog, BatchReportsBadLinesAndMissingFilesAndGoesOn) {
  const std::string a = Touch("day1/a_1.bin");
  const std::string b = Touch("day1/b_2.bin");
  Touch("day1/c.bin2");  // the suffix must match exactly
  const std::string single = Touch("day2/single.dat");
  const fs::path batch = dir / "list.ini";
  std::ofstream(batch) << "# comment\n"
                       << (dir / "empty").string() << ";bin;\n"
                       << "no semicolon here\n"
                       << (dir / "day1").string() << ";bin;\n"
                       << (dir / "nothere.dat").string() << ";\n"
                       << single << ";\n";
  fs::create_directories(dir / "empty");
  dialog.TakeDroppedFile(batch.string());
  Select(CConverterDlg::IDC_SOURCE_FORMAT, 3);
  Click(CConverterDlg::ID_PROCESS);
  ASSERT_TRUE(WaitForRun());
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].sourcePath, a);
  EXPECT_EQ(requests[0].stationName, "a_1");
  EXPECT_EQ(requests[0].saveFolder, (dir / "day1").string());
  EXPECT_EQ(requests[1].sourcePath, b);
  EXPECT_EQ(requests[2].sourcePath, single);
  const auto boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_NE(boxes[0].find("No \"*.bin\" file"), std::string::npos);
  EXPECT_NE(boxes[1].find("without \";\""), std::string::npos);
  EXPECT_NE(boxes[2].find("nothere.dat"), std::string::npos);
  EXPECT_EQ(boxes[3], "Finished.");
}

// A recording that gives no epoch is reported, and the end says that nothing was written.
TEST_F(ConverterDialog, AFailedConversionEndsSayingNothingWasWritten) {
  dialog.SetConverter(MachineConversion);
  const std::string source = Touch("rover.ubx");
  std::ofstream(source) << "no receiver frame in here";
  dialog.TakeDroppedFile(source);
  Select(CConverterDlg::IDC_SOURCE_FORMAT, 0);
  Click(CConverterDlg::ID_PROCESS);
  ASSERT_TRUE(WaitForRun());
  const auto boxes = BoxTexts();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find(source), std::string::npos) << boxes[0];
  EXPECT_EQ(boxes.back(), "Finished. Nothing was written.");
  EXPECT_EQ(Text(CConverterDlg::IDC_EPOCHS), "0");
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path(), fs::path(source)) << "left behind";
}

// In a batch, one item that kept a file, wherever it stands, makes the end a plain "Finished.".
TEST_F(ConverterDialog, ABatchSaysNothingWasWrittenOnlyWhenNoItemKeptAFile) {
  struct Case {
    std::vector<bool> kept;
    const char* end;
  };
  const Case cases[] = {
      {{true, false}, "Finished."},
      {{false, true}, "Finished."},
      {{false, false}, "Finished. Nothing was written."},
  };
  const std::string first = Touch("one.dat");
  const std::string second = Touch("two.dat");
  const fs::path batch = dir / "list.ini";
  std::ofstream(batch) << first << ";\n" << second << ";\n";
  for (const Case& c : cases) {
    dialog.SetConverter(
        [&](const ConversionRequest& request, LeapSecondCarry&, ConversionProgress*) {
          ConversionResult result;
          if (c.kept[request.sourcePath == first ? 0 : 1]) {
            result.files.push_back(request.sourcePath + ".nav");
          } else {
            result.message = "No observation epoch with a known GPS week.";
          }
          return result;
        });
    const size_t before = BoxTexts().size();
    dialog.TakeDroppedFile(batch.string());
    Select(CConverterDlg::IDC_SOURCE_FORMAT, 3);
    Click(CConverterDlg::ID_PROCESS);
    ASSERT_TRUE(WaitForRun());
    const auto boxes = BoxTexts();
    ASSERT_GT(boxes.size(), before);
    EXPECT_EQ(boxes.back(), c.end) << c.kept[0] << c.kept[1];
  }
}

TEST_F(ConverterDialog, ABatchFileThatCannotBeOpenedIsReportedAndTheDialogStays) {
  dialog.TakeDroppedFile((dir / "gone.ini").string());
  Select(CConverterDlg::IDC_SOURCE_FORMAT, 3);
  Click(CConverterDlg::ID_PROCESS);
  ASSERT_TRUE(WaitForRun());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Invalid Config File Path.",
                                                  "Finished. Nothing was written."}));
  EXPECT_TRUE(requests.empty());
  EXPECT_FALSE(dialog.IsBeingDeleted());
  EXPECT_TRUE(ProcessEnabled());
}

TEST_F(ConverterDialog, TheBatchTemplateIsWrittenByteForByte) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  Click(CConverterDlg::IDC_TEMPLATE);
  fs::current_path(before);
  const std::string expected =
      "#    ----*----   usage  ----*----   #\n"
      "#  This is the config file for batch processing,but not support RTCM format.\n"
      "#  \n"
      "#  Step 1: Write the file or floder path of the files to be converted;\n"
      "#  Source log file path;\n"
      "#  [example]  D:\\DATA\\kr260\\20170907\\20170907_COM40_202311.bin;\n"
      "#  or\n"
      "#  Full floder path;  Extension name;\n"
      "#  [example]  D:\\DATA\\kr360\\20170907;bin;\n"
      "#  Sentences started with # would be treated as comment.\n"
      "#  \n"
      "#  Step 2: Load this config file at Source file button and set the source format, click "
      "Process button.\n"
      "#    ----*---- usage  end----*----  #\n#\n";
  EXPECT_EQ(ReadFile((dir / "ZelmorConfig.ini").string()), expected);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{
                "Config.ini. file with usage has been generated in the current directory."});
  // A folder that cannot be written gives an error instead of a crash.
  fs::create_directories(dir / "locked");
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::current_path(dir / "locked");
  Click(CConverterDlg::IDC_TEMPLATE);
  fs::current_path(before);
  fs::permissions(dir / "locked", fs::perms::owner_all);
  if (getuid() != 0) {
    ASSERT_EQ(script.Boxes().size(), 2u);
    EXPECT_NE(script.Boxes()[1].text.find("Cannot write ZelmorConfig.ini"), std::string::npos);
  }
}

}  // namespace
