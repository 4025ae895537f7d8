/*
 * Lays out one row per entry of RoverLogs() and moves the rows to and from a RoverPage. The two
 * vectors of boxes and the page share one index, the position in RoverLogs(), so their order must
 * stay the same.
 */
#include "stationdesk/config/CRovelTabLog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "platform/ControlIds.h"

CRovelTabLog::CRovelTabLog(wxWindow* parent) : wxPanel(parent) {
  auto* grid = new wxFlexGridSizer(6, 3, 6);
  wxArrayString forms;
  for (std::string_view item : kFormatItems) forms.Add(wxString::FromUTF8(std::string(item)));
  for (const RoverLog& log : RoverLogs()) {
    wxArrayString choices;
    for (std::string_view choice : log.choices)
      choices.Add(wxString::FromUTF8(std::string(choice)));
    grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(std::string(log.label))), 0,
              wxALIGN_CENTER_VERTICAL);
    auto* trigger = new wxComboBox(this, platform::WindowId(log.triggerBox), wxEmptyString,
                                   wxDefaultPosition, wxSize(110, -1), choices);
    FitTriggerBox(*trigger);
    grid->Add(trigger);
    triggers_.push_back(trigger);
    wxComboBox* format = nullptr;
    if (log.formatBox != 0) {
      format = new wxComboBox(this, platform::WindowId(log.formatBox), wxEmptyString,
                              wxDefaultPosition, wxSize(100, -1), forms);
      grid->Add(format);
    } else {
      // The spacer fills the third cell; without it the next row's label would slip into this one.
      grid->AddSpacer(1);
    }
    // Pushed even when null, so that formats_[i] and triggers_[i] belong to the same log.
    formats_.push_back(format);
  }
  SetSizerAndFit(grid);
}

void CRovelTabLog::FitTriggerBox(wxComboBox& box) {
  int text = box.GetTextExtent("ontime 0.125").GetWidth();
  wxSize fit = box.GetSizeFromTextSize(text);
  // Never narrower than the box already is: at 110 wide, a fit of 90 keeps 110 and a fit of 130
  // gives 130.
  box.SetMinSize(wxSize(std::max(fit.GetWidth(), box.GetSize().GetWidth()), -1));
}

RoverPage CRovelTabLog::Boxes() const {
  RoverPage page;
  for (size_t i = 0; i < triggers_.size(); ++i) {
    RoverBoxes boxes;
    boxes.trigger = triggers_[i]->GetValue().utf8_string();
    // A format box whose text was typed over has no selection.
    if (formats_[i])
      boxes.format = formats_[i]->GetSelection() == wxNOT_FOUND ? -1 : formats_[i]->GetSelection();
    page.push_back(std::move(boxes));
  }
  return page;
}

// Rows beyond the shorter of the two lists are left alone. A format of -1, which Boxes() gives for
// typed-over text, leaves that box unchanged.
void CRovelTabLog::SetBoxes(const RoverPage& page) {
  for (size_t i = 0; i < triggers_.size() && i < page.size(); ++i) {
    triggers_[i]->SetValue(wxString::FromUTF8(page[i].trigger));
    if (formats_[i] && page[i].format >= 0) formats_[i]->SetSelection(page[i].format);
  }
}
