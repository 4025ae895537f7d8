#include "phototagger/CProDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

namespace {

enum BridgeMessage : uint32_t { kLabel = 1, kChainEnded = 2 };

class PostedLabels : public IChainReport {
 public:
  explicit PostedLabels(const platform::MessageBridge::Target& target) : target_(target) {}
  void Label(const std::string& text) override {
    target_.Post(kLabel, 0, platform::MakePayload<std::string>(text));
  }

 private:
  const platform::MessageBridge::Target& target_;
};

}  // namespace

CProDlg::CProDlg(wxWindow* parent, ChainInputs inputs, ChainPrograms programs,
                 RtkOptionTexts options)
    : wxDialog(parent, IDD, "", wxDefaultPosition, wxDefaultSize, wxCAPTION),
      inputs_(std::move(inputs)),
      programs_(std::move(programs)),
      options_(std::move(options)),
      bridge_(*this) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY, "Please wait until this process finish!!!"), 0, wxALL,
             10);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Progress Info");
  label_ = new wxStaticText(group->GetStaticBox(), IDC_LABEL, "", wxDefaultPosition,
                            wxSize(420, -1), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
  group->Add(label_, 0, wxEXPAND | wxALL, 6);
  sizer->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  sizer->Add(new wxButton(this, IDC_STOP, "Cancel"), 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(sizer);
  SetEscapeId(wxID_NONE);

  bridge_.Register(kLabel, [this](platform::Message& message) -> intptr_t {
    if (auto* text = platform::PayloadValue<std::string>(message.payload.get()))
      label_->SetLabel(wxString::FromUTF8(*text));
    return 0;
  });
  bridge_.Register(kChainEnded, [this](platform::Message& message) -> intptr_t {
    if (worker_.joinable()) worker_.join();
    auto* outcome = platform::PayloadValue<ChainOutcome>(message.payload.get());
    if (!outcome || !outcome->ok) {
      platform::MessageBox(this, outcome ? outcome->failure : std::string(), "", platform::MB_OK);
      platform::EndDialog(*this, wxID_CANCEL);
    } else {
      platform::EndDialog(*this, wxID_OK);
    }
    return 0;
  });
  Bind(wxEVT_INIT_DIALOG, &CProDlg::OnInitDialog, this);
  Bind(wxEVT_CLOSE_WINDOW, &CProDlg::OnClose, this);
  Bind(wxEVT_CHAR_HOOK, &CProDlg::OnKey, this);
  Bind(wxEVT_BUTTON, &CProDlg::OnStop, this, IDC_STOP);
}

CProDlg::~CProDlg() {
  stop_.Stop();
  if (worker_.joinable()) worker_.join();
}

std::string CProDlg::Label() const {
  return label_->GetLabel().utf8_string();
}

void CProDlg::OnInitDialog(wxInitDialogEvent&) {
  if (!worker_.joinable()) worker_ = std::thread(&CProDlg::ProcessWorker, this);
}

// Only the chain ends this dialog.
void CProDlg::OnClose(wxCloseEvent& event) {
  event.Veto();
}

void CProDlg::OnKey(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_ESCAPE) event.Skip();
}

// The chain ends its running child and then the dialog, with a message of what was done.
void CProDlg::OnStop(wxCommandEvent&) {
  FindWindow(IDC_STOP)->Disable();
  label_->SetLabel("Cancelling...");
  stop_.Stop();
}

void CProDlg::ProcessWorker() {
  PostedLabels labels(bridge_.GetTarget());
  ChainOutcome outcome = RunProcessChain(inputs_, programs_, options_, labels, &stop_);
  bridge_.GetTarget().Post(kChainEnded, 0, platform::MakePayload<ChainOutcome>(std::move(outcome)));
}
