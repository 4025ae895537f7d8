#include "stationdesk/core/app/CPageAbout.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "stationdesk/core/OutputText.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/AboutTexts.h"
#include "stationdesk/core/app/LinkControl.h"

CPageAbout::CPageAbout(wxWindow* parent, LinkControl& links, std::string programFolder)
    : wxDialog(parent, 1135, "Stationdesk Version"),
      links_(links),
      programFolder_(std::move(programFolder)) {
  SetBackgroundColour(*wxWHITE);
  auto* grid = new wxFlexGridSizer(2, 6, 10);
  struct Row {
    const char* label;
    int id;
  };
  for (Row row : {Row{"Hardware Version:", IDC_ABOUT_HARDWARE},
                  Row{"RTK Engine Version:", IDC_ABOUT_RTK_ENGINE},
                  Row{"Subscriptions:", IDC_ABOUT_SUBSCRIPTIONS},
                  Row{"Stationdesk Version:", IDC_ABOUT_VERSION}}) {
    grid->Add(new wxStaticText(this, wxID_ANY, row.label));
    grid->Add(new wxStaticText(this, row.id, "", wxDefaultPosition, wxSize(240, -1)));
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxALL, 12);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_UPDATE_FIRMWARE, "Update Firmware"), 0, wxRIGHT, 6);
  buttons->Add(new wxButton(this, wxID_OK, "OK"));
  column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 12);
  SetSizerAndFit(column);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnUpdateFirmware(); }, IDC_UPDATE_FIRMWARE);
  OnInitDialog();
}

void CPageAbout::OnInitDialog() {
  AboutTexts texts = MakeAboutTexts(links_.SerialLinkOpen(), links_.state.Identity());
  FindWindow(IDC_ABOUT_VERSION)->SetLabel(wxString::FromUTF8(texts.version));
  FindWindow(IDC_ABOUT_HARDWARE)->SetLabel(wxString::FromUTF8(texts.hardware));
  FindWindow(IDC_ABOUT_RTK_ENGINE)->SetLabel(wxString::FromUTF8(texts.rtkEngine));
  FindWindow(IDC_ABOUT_SUBSCRIPTIONS)->SetLabel(wxString::FromUTF8(texts.subscriptions));
}

bool CPageAbout::OnUpdateFirmware() {
  if (links_.SerialLinkOpen()) {
    if (platform::MessageBox(this, std::string(kStopForUpdateQuestion), "Stationdesk",
                             platform::MB_YESNO) != platform::IDYES)
      return false;
    // A worker that did not stop may still hold the port: the updater would fail to open it.
    if (!links_.StopSerialLink()) {
      ReportLastError(links_.sink, &links_.state.memoryDumpActive, kPortStillHeldText);
      platform::MessageBox(this, std::string(kPortStillHeldText), "Stationdesk", platform::MB_OK);
      return false;
    }
  }
  if (!platform::StartDetached(
          FlashloaderArguments(programFolder_, links_.serial->PortName(), links_.serial->Baud()))) {
    platform::MessageBox(this, std::string(kFlashloaderFailedText), "", platform::MB_OK);
    return false;
  }
  return true;
}
