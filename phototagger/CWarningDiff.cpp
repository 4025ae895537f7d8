#include "phototagger/CWarningDiff.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "platform/TextFormat.h"

CWarningDiff::CWarningDiff(wxWindow* parent, const std::vector<IntervalWarning>& warnings)
    : wxDialog(parent, IDD, "Warning!"), warnings_(warnings) {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(new wxStaticBitmap(this, IDC_ICON,
                              wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX)),
           0, wxALL, 8);
  // Wrapped before the layout: the Yes/No meaning at its end must never be cut.
  auto* instruction = new wxStaticText(
      this, wxID_ANY,
      "Picture Capture Time intervals do not match with Event Mark UTC Time intervals.(>2S) "
      "Click Yes (Y) to continue, No (N) to stop EXIF.");
  instruction->Wrap(420);
  top->Add(instruction, 1, wxALL, 8);
  auto* list = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(520, 200),
                              wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* yes = new wxButton(this, wxID_OK, "YES");
  yes->SetDefault();
  buttons->Add(yes, 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, "No"));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(top, 0, wxEXPAND);
  sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
  SetSizerAndFit(sizer);
  Bind(wxEVT_INIT_DIALOG, &CWarningDiff::OnInitDialog, this);
}

void CWarningDiff::OnInitDialog(wxInitDialogEvent&) {
  auto* list = static_cast<wxListCtrl*>(FindWindow(IDC_LIST));
  const int width = list->GetClientSize().GetWidth();
  list->InsertColumn(0, "File", wxLIST_FORMAT_LEFT, width / 2);
  list->InsertColumn(1, "CaptureTime Interval(S)", wxLIST_FORMAT_LEFT, width / 4);
  list->InsertColumn(2, "EventMark Interval(S)", wxLIST_FORMAT_LEFT, width / 4);
  for (const IntervalWarning& warning : warnings_) {
    const long row = list->InsertItem(list->GetItemCount(), wxString::FromUTF8(warning.label));
    list->SetItem(row, 1, platform::Format("%lld", warning.pictureInterval));
    list->SetItem(row, 2, platform::Format("%.3f", static_cast<double>(warning.markInterval)));
  }
}
