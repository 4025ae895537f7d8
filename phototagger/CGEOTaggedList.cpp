#include "phototagger/CGEOTaggedList.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <thread>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextFormat.h"
#include "platform/WindowPlacement.h"

namespace {

enum BridgeMessage : uint32_t { kInsert = 1, kUpdate = 2, kProgress = 3, kMessage = 4 };

struct RowMessage {
  int index = 0;
  GeotagResultRow row;
};

struct ProgressMessage {
  int percent = 0;
  std::string counts;
};

class PostedReport : public IGeotagReport {
 public:
  explicit PostedReport(const platform::MessageBridge::Target& target) : target_(target) {}
  void InsertResult(int index, const GeotagResultRow& row) override {
    target_.Post(kInsert, 0, platform::MakePayload<RowMessage>(RowMessage{index, row}));
  }
  void UpdateResult(int index, const GeotagResultRow& row) override {
    target_.Post(kUpdate, 0, platform::MakePayload<RowMessage>(RowMessage{index, row}));
  }
  void Progress(int percent, const std::string& counts) override {
    target_.Post(kProgress, 0,
                 platform::MakePayload<ProgressMessage>(ProgressMessage{percent, counts}));
  }
  // Shown by the window, so the worker never waits on a person (and a closing program can
  // always wait for the worker).
  void Message(const std::string& text) override {
    target_.Post(kMessage, 0, platform::MakePayload<std::string>(text));
  }

 private:
  platform::MessageBridge::Target target_;
};

}  // namespace

CGEOTaggedList::CGEOTaggedList(wxWindow* parent, std::atomic<int>& abortFlag)
    : wxDialog(parent, IDD, "Geotagged Result List", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      abortFlag_(abortFlag),
      bridge_(*this) {
  auto* outputGroup = new wxStaticBoxSizer(wxVERTICAL, this, "Output Dir");
  folder_ = new wxStaticText(outputGroup->GetStaticBox(), IDC_OUTPUT_DIR, "Static");
  outputGroup->Add(folder_, 0, wxEXPAND | wxALL, 4);
  list_ = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(720, 260),
                         wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  const int width = list_->GetClientSize().GetWidth();
  const std::pair<const char*, int> columns[] = {
      {"FileName", width / 5}, {"Lat", width / 5},         {"Lon", width / 5},
      {"Altitude", width / 8}, {"CaptureTime", width / 5}, {"Type", width / 8}};
  for (const auto& [name, columnWidth] : columns)
    list_->AppendColumn(name, wxLIST_FORMAT_LEFT, columnWidth);
  progress_ = new wxGauge(this, IDC_PROGRESS, 100);
  result_ =
      new wxTextCtrl(this, IDC_RESULT_TEXT, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  auto* resultRow = new wxBoxSizer(wxHORIZONTAL);
  resultRow->Add(new wxStaticText(this, wxID_ANY, "Result"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 6);
  resultRow->Add(result_, 1, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_PPK_TXT, "PPK TXT"), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, IDC_VIEW_PLOT, "ViewPlot"), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, IDC_CLOSE, "Close"));
  FindWindow(IDC_PPK_TXT)->Disable();

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(outputGroup, 0, wxEXPAND | wxALL, 8);
  sizer->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(progress_, 0, wxEXPAND | wxALL, 8);
  sizer->Add(resultRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(sizer);

  bridge_.Register(kInsert, [this](platform::Message& message) -> intptr_t {
    if (auto* row = platform::PayloadValue<RowMessage>(message.payload.get())) {
      const long index = std::min<long>(row->index, list_->GetItemCount());
      list_->InsertItem(index, "");
      SetRow(static_cast<int>(index), row->row);
      // The names whole, never cut to "IMG_...".
      const int heading = list_->GetColumnWidth(0);
      list_->SetColumnWidth(0, wxLIST_AUTOSIZE);
      if (list_->GetColumnWidth(0) < heading) list_->SetColumnWidth(0, heading);
    }
    return 0;
  });
  bridge_.Register(kUpdate, [this](platform::Message& message) -> intptr_t {
    if (auto* row = platform::PayloadValue<RowMessage>(message.payload.get());
        row && row->index < list_->GetItemCount())
      SetRow(row->index, row->row);
    return 0;
  });
  bridge_.Register(kProgress, [this](platform::Message& message) -> intptr_t {
    if (auto* progress = platform::PayloadValue<ProgressMessage>(message.payload.get())) {
      progress_->SetValue(std::clamp(progress->percent, 0, 100));
      result_->ChangeValue(wxString::FromUTF8(progress->counts));
    }
    return 0;
  });
  bridge_.Register(kMessage, [this](platform::Message& message) -> intptr_t {
    if (auto* text = platform::PayloadValue<std::string>(message.payload.get()))
      platform::MessageBox(this, *text, "", platform::MB_OK);
    return 0;
  });

  SetEscapeId(wxID_CANCEL);
  Bind(wxEVT_BUTTON, &CGEOTaggedList::OnCancel, this, wxID_CANCEL);
  Bind(wxEVT_BUTTON, &CGEOTaggedList::OnCancel, this, IDC_CLOSE);
  Bind(wxEVT_BUTTON, &CGEOTaggedList::OnPpkTxt, this, IDC_PPK_TXT);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        if (viewPlot_) viewPlot_();
      },
      IDC_VIEW_PLOT);
  Bind(wxEVT_CLOSE_WINDOW, &CGEOTaggedList::OnCloseWindow, this);
}

std::unique_ptr<IGeotagReport> CGEOTaggedList::PostingReport() {
  return std::make_unique<PostedReport>(bridge_.GetTarget());
}

void CGEOTaggedList::SetRow(int index, const GeotagResultRow& row) {
  const std::string texts[] = {row.fileName, row.latitude,    row.longitude,
                               row.altitude, row.captureTime, row.type};
  for (int column = 0; column < 6; ++column)
    list_->SetItem(index, column, wxString::FromUTF8(texts[column]));
}

void CGEOTaggedList::StartRun(const std::string& geotagFolder) {
  folder_->SetLabel(wxString::FromUTF8(geotagFolder));
  platform::ShowOverOwner(*this);
  list_->DeleteAllItems();
  progress_->SetValue(0);
  result_->ChangeValue("");
  FindWindow(IDC_PPK_TXT)->Disable();
}

void CGEOTaggedList::EndRun() {
  FindWindow(IDC_PPK_TXT)->Enable();
}

int CGEOTaggedList::Progress() const {
  return progress_->GetValue();
}

void CGEOTaggedList::CloseAsking() {
  if (progress_->GetValue() != 100) {
    if (platform::MessageBox(this, "Click (Y) to interrupt.", "Interrupt warning",
                             platform::MB_YESNO) != platform::IDYES)
      return;
    abortFlag_ = 1;
  }
  Hide();
}

void CGEOTaggedList::OnCancel(wxCommandEvent&) {
  CloseAsking();
}

void CGEOTaggedList::OnCloseWindow(wxCloseEvent& event) {
  if (event.CanVeto()) {
    event.Veto();
    CloseAsking();
    return;
  }
  event.Skip();
}

// The desktop's opener is waited for on a thread of its own: it may run as long as the program
// it found does.
void CGEOTaggedList::OnPpkTxt(wxCommandEvent&) {
  const std::string table =
      platform::JoinPath(platform::JoinPath(workingFolder_, "geotag"), "ppk.txt");
  std::thread([table, target = bridge_.GetTarget()] {
    const platform::ProcessResult opened = platform::OpenWithDesktop(table);
    if (opened.started && opened.exitCode == 0) return;
    target.Post(kMessage, 0,
                platform::MakePayload<std::string>(platform::Format(
                    "The desktop cannot open %s: no program for it was found.", table.c_str())));
  }).detach();
}
