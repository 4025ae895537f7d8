/*
 * Runs the converter's main dialog. A chosen source fills the fields through ChooseSource; Process
 * copies the controls into a ConversionRequest and hands it to one worker thread, which converts a
 * single file or walks a batch file. The worker reports through the message bridge: counts are
 * posted, while the start-time question is sent and brings back an answer. Its last act is to post
 * kRunFinished, whose handler joins the thread and then shows the outcome or destroys the dialog.
 * The flags running_, cancel_ and wroteAnything_ carry the state of the run between the two
 * threads.
 */
#include "obsmill/CConverterDlg.h"

#include "obsmill/BatchRunner.h"
#include "obsmill/CAboutDlg.h"
#include "obsmill/ConversionRun.h"
#include "obsmill/ConverterChoices.h"
#include "obsmill/OutputNames.h"
#include "platform/DialogLayout.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/PickerFolders.h"
#include "platform/WindowAppEntry.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <sys/stat.h>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

constexpr const char* kTitle = "Obsmill";
constexpr const char* kOpenFilter =
    "dat|*.dat;*.DAT|qzv|*.qzv;*.QZV|ini|*.ini;*.INI|ALL Files(*.*)|*.*||";
// Longest source path accepted, in bytes; ChooseSourcePath ignores a longer one without a message.
constexpr size_t kMaxSourcePath = 255;

// What the worker tells the dialog. In wParam, kEpochCount and kShareRead carry a number,
// kAskStartTime a pointer to a StartTimeQuestion, and kRunFinished 1, or 0 after a cancel.
enum BridgeMessage : uint32_t {
  kEpochCount = 1,
  kAskStartTime = 2,
  kRunFinished = 3,
  kShareRead = 4,
};

constexpr const char* kFinished = "Finished.";
constexpr const char* kFinishedNothingWritten = "Finished. Nothing was written.";
constexpr const char* kCancelQuestion = "The conversion is still running. Cancel it and quit?";

// Pairs a list text with its format. The selection index of the control is also the index into the
// table, so both are filled from the same array.
struct SourceFormatEntry {
  const char* text;
  SourceFormat format;
};

// The source-format list, in the order of its entries.
constexpr SourceFormatEntry kSourceFormatList[] = {
    {"Altiva KR210", SourceFormat::kUbx},
    {"Altiva KR230", SourceFormat::kKr230},
    {"RTCM3.2/3.3", SourceFormat::kRtcm3},
    {"Torva \\ Altiva KR260\\360", SourceFormat::kKr260},
    {"Altiva KR360(DualAntenna)", SourceFormat::kKr360DualAntenna},
    {"KL490", SourceFormat::kKl490},
    {"Mirel", SourceFormat::kMirel},
};
constexpr int kSourceFormatCount = static_cast<int>(std::size(kSourceFormatList));

// The reverse of SelectedSourceFormat. A format without an entry gives wxNOT_FOUND, which clears
// the selection.
int ListIndexOf(SourceFormat format) {
  for (int i = 0; i < kSourceFormatCount; ++i) {
    if (kSourceFormatList[i].format == format) return i;
  }
  return wxNOT_FOUND;
}

// The worker's progress as posted counts; the dialog's cancel as a flag it reads.
class PostedProgress : public ConversionProgress {
 public:
  // Keeps references only, so the bridge target and the cancel flag must outlive it; ConvertOne
  // creates one on its stack for each conversion.
  PostedProgress(const platform::MessageBridge::Target& target, const std::atomic<bool>& cancel)
      : target_(target), cancel_(cancel) {}
  void OnEpochsProcessed(int count) override {
    target_.Post(kEpochCount, static_cast<uintptr_t>(count));
  }
  void OnShareRead(int percent) override {
    target_.Post(kShareRead, static_cast<uintptr_t>(percent));
  }
  bool CancelRequested() override { return cancel_.load(); }

 private:
  const platform::MessageBridge::Target& target_;
  const std::atomic<bool>& cancel_;
};

// Lives on the stack of AskStartTime; the dialog's handler fills in the answer through a pointer
// to it.
struct StartTimeQuestion {
  std::string sourcePath;
  ApproxStartTime answer;
};

// The recording's own date is a better first guess than today's.
std::time_t PrefillTime(const std::string& sourcePath, const platform::Clock& clock) {
  struct stat info {};
  // A source that cannot be examined falls back to the current time.
  if (::stat(sourcePath.c_str(), &info) != 0) return clock.SecondsSince1970();
  return info.st_mtime;
}

}  // namespace

// Builds the controls, binds their events and registers the bridge handlers, all before OnProcess
// can start a worker that posts to them. The clock is kept by reference here and in converter_, so
// it must outlive the dialog.
CConverterDlg::CConverterDlg(wxWindow* parent, const platform::Clock& clock)
    : wxDialog(parent, IDD, kTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX),
      clock_(clock),
      converter_([&clock](const ConversionRequest& request, LeapSecondCarry& leap,
                          ConversionProgress* progress) {
        return ConvertRecording(request, leap, progress, clock);
      }),
      bridge_(*this) {
  auto* grid = new wxFlexGridSizer(3, 8, 8);
  grid->AddGrowableCol(1);
  source_ = platform::AddTextRow(this, grid, {"Source File:", IDC_SOURCE, IDC_OPEN, "Open..."});
  savePath_ =
      platform::AddTextRow(this, grid, {"Save Path:", IDC_SAVE_PATH, IDC_SAVE_AS, "Save as"});
  station_ = platform::AddTextRow(this, grid, {"Station Name:", IDC_STATION});
  marker_ = platform::AddTextRow(this, grid, {"Maker Number:", IDC_MARKER});
  wxArrayString formats;
  for (const SourceFormatEntry& entry : kSourceFormatList)
    formats.Add(wxString::FromUTF8(entry.text));
  sourceFormat_ = platform::AddChoiceRow(
      this, grid, new wxStaticText(this, wxID_ANY, "Source Format:"), IDC_SOURCE_FORMAT, formats);
  wxArrayString intervals;
  for (int i = 0; i < kIntervalChoiceCount; ++i) intervals.Add(IntervalChoiceText(i));
  timeInterval_ = new wxCheckBox(this, IDC_TIME_INTERVAL, "Time interval(sec):");
  interval_ = platform::AddChoiceRow(this, grid, timeInterval_, IDC_INTERVAL, intervals);
  // Usable only while the box beside it is ticked; see OnTimeInterval.
  interval_->Disable();
  wxArrayString versions;
  // RequestFromControls reads index 0 as 2.10 and anything else as 3.02, so the order of these two
  // entries matters.
  versions.Add("2.10");
  versions.Add("3.02");
  version_ = platform::AddChoiceRow(this, grid, new wxStaticText(this, wxID_ANY, "Rinex Version:"),
                                    IDC_VERSION, versions);
  version_->SetSelection(1);

  auto* systems = new wxBoxSizer(wxHORIZONTAL);
  systems->Add(new wxStaticText(this, wxID_ANY, "Constellation:"), 0,
               wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
  gps_ = platform::AddCheck(this, systems, IDC_GPS, "GPS", true);
  glo_ = platform::AddCheck(this, systems, IDC_GLO, "GLO", true);
  bds_ = platform::AddCheck(this, systems, IDC_BDS, "BDS", true);
  gal_ = platform::AddCheck(this, systems, IDC_GAL, "GAL", true);
  pos_ = platform::AddCheck(this, systems, IDC_POS, "Output .pos File", false);

  auto* progress = new wxBoxSizer(wxHORIZONTAL);
  progress->Add(new wxStaticText(this, wxID_ANY, "Processed Epoch:"), 0,
                wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
  epochs_ = new wxTextCtrl(this, IDC_EPOCHS, "", wxDefaultPosition, wxSize(120, -1), wxTE_READONLY);
  epochs_->Disable();
  progress->Add(epochs_);
  shareRead_ = new wxGauge(this, IDC_SHARE_READ, 100);
  progress->Add(shareRead_, 1, wxLEFT | wxALIGN_CENTER_VERTICAL, 8);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_TEMPLATE, "AboutBPE"));
  buttons->AddStretchSpacer();
  auto* process = new wxButton(this, ID_PROCESS, "Process");
  // Stays disabled until ChooseSourcePath has accepted a path.
  process->Disable();
  buttons->Add(process, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, ID_QUIT, "Quit"));

  auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "Options");
  options->Add(grid, 1, wxEXPAND | wxALL, 6);
  options->Add(systems, 0, wxEXPAND | wxALL, 6);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(options, 1, wxEXPAND | wxALL, 10);
  sizer->Add(progress, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(sizer);
  // Escape acts like the Quit button and so passes through OnClose and its cancel question.
  SetEscapeId(ID_QUIT);
  DragAcceptFiles(true);

  Bind(wxEVT_BUTTON, &CConverterDlg::OnOpen, this, IDC_OPEN);
  Bind(wxEVT_BUTTON, &CConverterDlg::OnSaveAs, this, IDC_SAVE_AS);
  Bind(wxEVT_BUTTON, &CConverterDlg::OnProcess, this, ID_PROCESS);
  Bind(wxEVT_BUTTON, &CConverterDlg::OnQuit, this, ID_QUIT);
  Bind(wxEVT_BUTTON, &CConverterDlg::OnWriteTemplate, this, IDC_TEMPLATE);
  Bind(wxEVT_CHECKBOX, &CConverterDlg::OnTimeInterval, this, IDC_TIME_INTERVAL);
  Bind(wxEVT_MENU, &CConverterDlg::OnAbout, this, ID_ABOUT);
  // No window menu on Linux: the about item sits in the dialog's context menu.
  Bind(wxEVT_CONTEXT_MENU, &CConverterDlg::OnContextMenu, this);
  Bind(wxEVT_DROP_FILES, &CConverterDlg::OnDropFiles, this);
  Bind(wxEVT_CLOSE_WINDOW, &CConverterDlg::OnClose, this);

  bridge_.Register(kEpochCount, [this](platform::Message& message) -> intptr_t {
    epochs_->ChangeValue(wxString::Format("%d", static_cast<int>(message.wParam)));
    return 0;
  });
  bridge_.Register(kAskStartTime, [this](platform::Message& message) -> intptr_t {
    // The pointer refers to the worker's stack. Returning 1 says that the answer has been filled
    // in; a dismissed dialog returns 0, and the file is then skipped.
    auto* question = reinterpret_cast<StartTimeQuestion*>(message.wParam);
    CApproxTimeDlg dialog(this, PrefillTime(question->sourcePath, clock_));
    if (platform::RunModal(dialog) != wxID_OK) return 0;
    question->answer = dialog.Result();
    return 1;
  });
  bridge_.Register(kShareRead, [this](platform::Message& message) -> intptr_t {
    shareRead_->SetValue(static_cast<int>(message.wParam));
    return 0;
  });
  bridge_.Register(kRunFinished, [this](platform::Message& message) -> intptr_t {
    // Finish posts this message as the worker's last step, so the join is short. It has to come
    // before Destroy, because the worker uses members of the dialog.
    JoinWorker();
    FindWindow(ID_PROCESS)->Enable();
    if (quitting_) {
      Destroy();
    } else if (askingToQuit_) {
      // The open question's answer decides; "Finished." is not put over it.
      runEndedWhileAsking_ = true;
    } else if (message.wParam) {
      // Reached only when wParam is 1: a cancelled run ends without this box.
      ShowFinished();
    }
    return 0;
  });
}

CConverterDlg::~CConverterDlg() {
  // Destroying a std::thread that is still joinable ends the program, and OnClose can destroy the
  // dialog before kRunFinished has been handled.
  JoinWorker();
}

void CConverterDlg::JoinWorker() {
  // A thread that was never started or has already been joined is not joinable, so repeated calls
  // do no harm.
  if (worker_.joinable()) worker_.join();
}

// Takes over a source from the picker or a drop; an empty or overlong path changes nothing. A
// batch file only sets batchPath_, since RunBatch works out the folder and station for each file
// itself. Any other file clears batchPath_, which makes the next Process a single run.
void CConverterDlg::ChooseSourcePath(const std::string& path) {
  if (path.empty() || path.size() > kMaxSourcePath) return;
  source_->ChangeValue(wxString::FromUTF8(path));
  const SourceChoice choice = ChooseSource(path);
  if (choice.isBatch) {
    batchPath_ = path;
  } else {
    batchPath_.clear();
    savePath_->ChangeValue(wxString::FromUTF8(choice.savePath));
    station_->ChangeValue(wxString::FromUTF8(choice.stationName));
    // Marker number and format keep their present values when the choice offers none.
    if (!choice.markerNumber.empty()) marker_->ChangeValue(wxString::FromUTF8(choice.markerNumber));
    if (choice.sourceFormat) sourceFormat_->SetSelection(ListIndexOf(*choice.sourceFormat));
  }
  // During a run the button stays disabled; the kRunFinished handler enables it again.
  if (!running_) FindWindow(ID_PROCESS)->Enable();
}

void CConverterDlg::TakeDroppedFile(const std::string& path) {
  ChooseSourcePath(path);
}

void CConverterDlg::OnDropFiles(wxDropFilesEvent& event) {
  // Of several files dropped together only the first is taken.
  if (event.GetNumberOfFiles() > 0) TakeDroppedFile(event.GetFiles()[0].utf8_string());
}

void CConverterDlg::OnOpen(wxCommandEvent&) {
  // Where the chosen source is, else the data folder's latest download.
  const std::string typed = source_->GetValue().utf8_string();
  const std::string folder = platform::PickerStartFolder(typed, {});
  const std::string name = std::filesystem::path(typed).filename().string();
  ChooseSourcePath(
      platform::ChooseFileToOpen(this, "Open", folder, name, kOpenFilter,
                                 platform::PickerFilterIndex(kOpenFilter, folder, name)));
}

void CConverterDlg::OnSaveAs(wxCommandEvent&) {
  const std::string folder =
      platform::ChooseFolder(this, "Save as", savePath_->GetValue().utf8_string());
  // An empty result leaves the save path unchanged.
  if (!folder.empty()) savePath_->ChangeValue(wxString::FromUTF8(folder));
}

void CConverterDlg::OnTimeInterval(wxCommandEvent&) {
  // Unticked, the run goes back to the automatic interval.
  if (timeInterval_->GetValue()) {
    interval_->Enable();
    // Preselects an entry, so a ticked box has an interval even if the user picks none.
    interval_->SetSelection(4);
  } else {
    interval_->SetSelection(wxNOT_FOUND);
    interval_->Disable();
  }
}

// Gives nothing while no entry is selected, as wxNOT_FOUND is -1; OnProcess then refuses to start.
std::optional<SourceFormat> CConverterDlg::SelectedSourceFormat() const {
  const int index = sourceFormat_->GetSelection();
  if (index < 0 || index >= kSourceFormatCount) return std::nullopt;
  return kSourceFormatList[index].format;
}

// Copies the controls into a plain value on the window thread, so the worker needs no control to
// learn its settings.
ConversionRequest CConverterDlg::RequestFromControls() const {
  ConversionRequest request;
  request.sourcePath = source_->GetValue().utf8_string();
  request.saveFolder = savePath_->GetValue().utf8_string();
  request.stationName = station_->GetValue().utf8_string();
  request.markerNumber = marker_->GetValue().utf8_string();
  request.gps = gps_->GetValue();
  request.glonass = glo_->GetValue();
  request.bds = bds_->GetValue();
  request.galileo = gal_->GetValue();
  request.positionList = pos_->GetValue();
  request.rinexVersion = version_->GetSelection() == 0 ? 2.10 : 3.02;
  // Without a selection the default of the request stays in place.
  request.sourceFormat = SelectedSourceFormat().value_or(request.sourceFormat);
  // With the interval box unticked the index passed on is wxNOT_FOUND.
  request.interval = IntervalChoiceSeconds(interval_->GetSelection());
  return request;
}

// Starts at most one run at a time: running_ turns further calls away until Finish clears it.
void CConverterDlg::OnProcess(wxCommandEvent&) {
  if (running_) return;
  ConversionRequest request = RequestFromControls();
  // With no constellation ticked the run takes GPS, and the check box is set to show it.
  if (!request.gps && !request.glonass && !request.bds && !request.galileo) {
    request.gps = true;
    gps_->SetValue(true);
  }
  if (!SelectedSourceFormat()) {
    platform::MessageBox(this, "Unknown Source File Format.", kTitle,
                         platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // Finish clears running_ before its message is handled, so the last thread may still be unjoined
  // here. Assigning to a joinable std::thread would end the program.
  JoinWorker();
  // Process gives up the focus before it is disabled: a disabled control takes no keys, so
  // Escape would reach no window while the run goes.
  FindWindow(ID_QUIT)->SetFocus();
  FindWindow(ID_PROCESS)->Disable();
  epochs_->ChangeValue("0");
  shareRead_->SetValue(0);
  // All three flags are set before the thread starts. Set afterwards, running_ could overwrite the
  // false that a very short run has already stored, and the dialog would seem busy for good.
  cancel_ = false;
  wroteAnything_ = false;
  running_ = true;
  if (batchPath_.empty()) {
    worker_ = std::thread(&CConverterDlg::RunSingle, this, std::move(request));
  } else {
    // The thread gets its own copy of batchPath_ before the constructor returns, so clearing the
    // member next does not affect it.
    worker_ = std::thread(&CConverterDlg::RunBatch, this, std::move(request), batchPath_);
    batchPath_.clear();
  }
}

// Called on the worker thread; the start-time dialog itself runs in the handler of kAskStartTime.
// Without an answer, or with any answer but 1, startTime is left untouched and false is returned.
bool CConverterDlg::AskStartTime(const std::string& sourcePath, ApproxStartTime& startTime) {
  StartTimeQuestion question{sourcePath, {}};
  const auto answer =
      bridge_.GetTarget().Send(kAskStartTime, reinterpret_cast<uintptr_t>(&question), nullptr, -1);
  if (!answer || *answer != 1) return false;
  startTime = question.answer;
  return true;
}

// Converts one file on the worker thread and reports how it went. startTime goes both ways: a week
// of -1 triggers the question, and the answer is kept for later RTCM 3 files that share the
// variable. If the question is dismissed, the week stays -1, this file is skipped and the next
// such file asks again.
void CConverterDlg::ConvertOne(const ConversionRequest& base, ApproxStartTime& startTime) {
  ConversionRequest request = base;
  if (request.sourceFormat == SourceFormat::kRtcm3) {
    if (startTime.week == -1 && !AskStartTime(request.sourcePath, startTime)) return;
    request.startWeek = startTime.week;
    request.startSeconds = startTime.seconds;
    request.rtcmBaseType = startTime.baseType < 0 ? 0 : startTime.baseType;
  }
  PostedProgress progress(bridge_.GetTarget(), cancel_);
  // leap_ is a member passed by reference, so what one conversion leaves in it is there for the
  // next.
  const ConversionResult result = converter_(request, leap_, &progress);
  // Only ever raised here, so in a batch one file with output is enough for the plain "Finished.".
  if (result.WroteAnything()) wroteAnything_ = true;
  // The count the run ended with, not the last one it reported on its way.
  bridge_.Post(kEpochCount, static_cast<uintptr_t>(result.epochsWritten));
  // A cancelled conversion leaves the gauge where it stood.
  if (!result.cancelled) bridge_.Post(kShareRead, 100);
  if (result.code != 0 && !result.message.empty()) {
    platform::MessageBox(this, result.message + "\n" + request.sourcePath, kTitle,
                         platform::MB_OK | platform::MB_ICONWARNING);
  }
  // Notes get a box of their own, whether or not the conversion succeeded.
  if (!result.notes.empty()) {
    std::string text = request.sourcePath;
    for (const std::string& note : result.notes) text += "\n" + note;
    platform::MessageBox(this, text, kTitle, platform::MB_OK | platform::MB_ICONINFORMATION);
  }
}

void CConverterDlg::RunSingle(ConversionRequest request) {
  ApproxStartTime startTime;
  ConvertOne(request, startTime);
  Finish();
}

// Both callbacks run on this thread inside Run, so the locals they capture by reference stay
// valid. Finish follows even when the batch file could not be opened; otherwise the dialog would
// stay in its running state.
void CConverterDlg::RunBatch(ConversionRequest request, std::string batchPath) {
  ApproxStartTime startTime;
  BatchRunner runner(
      [&](const std::string& path, bool firstOfLine) {
        // After a cancel the runner still walks the remaining lines, but none of their files is
        // converted.
        if (cancel_) return;
        // Each line asks again for the start time of its first RTCM 3 file.
        if (firstOfLine) startTime = ApproxStartTime{};
        const SourceChoice choice = ChooseSource(path);
        // The copy keeps the format, constellations, version, interval and marker number set in
        // the dialog; path, folder and station are replaced for each file.
        ConversionRequest item = request;
        item.sourcePath = path;
        item.saveFolder = choice.savePath;
        item.stationName = choice.stationName;
        ConvertOne(item, startTime);
      },
      [&](const std::string& text) {
        platform::MessageBox(this, text, kTitle, platform::MB_OK | platform::MB_ICONWARNING);
      });
  runner.Run(batchPath);
  Finish();
}

// A cancelled run has said what became of its files; any other says "Finished." from the window
// thread, where the cancel question may still be open, and whether anything was written at all.
void CConverterDlg::Finish() {
  // A close that arrives between these two steps finds nothing running and destroys the dialog at
  // once; the destructor then waits for this thread.
  running_ = false;
  bridge_.Post(kRunFinished, cancel_ ? 0 : 1);
}

void CConverterDlg::ShowFinished() {
  // Called only after the worker has been joined, so wroteAnything_ is final.
  platform::MessageBox(this, wroteAnything_ ? kFinished : kFinishedNothingWritten, kTitle,
                       platform::MB_OK);
}

void CConverterDlg::OnWriteTemplate(wxCommandEvent&) {
  std::error_code error;
  const std::string folder = std::filesystem::current_path(error).string();
  if (error || !WriteBatchTemplate(folder)) {
    platform::MessageBox(this,
                         std::string("Cannot write ") + kBatchTemplateName + " in " + folder + ".",
                         kTitle, platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  platform::MessageBox(this,
                       "Config.ini. file with usage has been generated in the current directory.",
                       kTitle, platform::MB_OK);
}

void CConverterDlg::OnQuit(wxCommandEvent&) {
  Close();
}

// A running conversion keeps the dialog until its worker, which reports to it, has stopped:
// Quit asks whether to cancel it, and the dialog closes once the worker is done. A run that ends
// while the question is open leaves nothing to cancel: Yes quits at once, No keeps the dialog
// and only then says "Finished.".
void CConverterDlg::OnClose(wxCloseEvent& event) {
  // A close that cannot be vetoed skips the question: it sets cancel_ below, and the destructor
  // waits for the worker.
  if (running_ && event.CanVeto()) {
    event.Veto();
    // Further closes while the question is open, or after a Yes, are dropped, so the question is
    // not put twice.
    if (quitting_ || askingToQuit_) return;
    // The message box keeps handling events, so kRunFinished can arrive while it is open. This
    // flag makes that handler only note the end of the run instead of acting on it.
    askingToQuit_ = true;
    const bool yes =
        platform::MessageBox(this, kCancelQuestion, kTitle,
                             platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    askingToQuit_ = false;
    // Reads and clears the note in one step, so it cannot affect a later question.
    const bool ended = std::exchange(runEndedWhileAsking_, false);
    if (yes && ended) {
      Destroy();
    } else if (yes) {
      // The dialog stays for now: the worker notices cancel_, and the kRunFinished handler
      // destroys the dialog once it sees quitting_.
      quitting_ = true;
      cancel_ = true;
    } else if (ended) {
      ShowFinished();
    }
    return;
  }
  cancel_ = true;
  Destroy();
}

void CConverterDlg::OnAbout(wxCommandEvent&) {
  CAboutDlg about(this);
  platform::RunModal(about);
}

void CConverterDlg::OnContextMenu(wxContextMenuEvent&) {
  wxMenu menu;
  menu.Append(ID_ABOUT, "&About Converter...");
  // PopupMenu returns only after the menu has closed, so a menu on the stack is enough.
  PopupMenu(&menu);
}

namespace {

class CConverterApp : public wxApp {
 public:
  explicit CConverterApp(const platform::Clock& clock) : clock_(clock) {}

  bool OnInit() override {
    SetAppName(kTitle);
    // Not deleted here: the dialog goes away through Destroy, as wx windows do.
    auto* dialog = new CConverterDlg(nullptr, clock_);
    SetTopWindow(dialog);
    dialog->Show();
    return true;
  }

 private:
  const platform::Clock& clock_;
};

}  // namespace

// The application and its dialog hold the clock by reference, so it must live until this call
// returns.
int RunConverterDialog(int argc, char** argv, const platform::Clock& clock) {
  return platform::RunWindowApp(new CConverterApp(clock), argc, argv);
}
