#include "stationdesk/views/CPagePosition.h"

#include <wx/sizer.h>

#include "platform/WindowDismiss.h"
#include "stationdesk/core/WxLinkSink.h"
#include "stationdesk/views/PositionSummaryText.h"

CPagePosition::CPagePosition(wxWindow* parent, WxLinkSink& sink)
    : wxDialog(parent, wxID_ANY, "Position Summary", wxDefaultPosition, wxSize(590, 380),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      sink_(sink),
      bridge_(*this) {
  list_ = new wxListCtrl(this, 11009, wxDefaultPosition, wxDefaultSize,
                         wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_SINGLE_SEL);
  list_->AppendColumn("Parameter", wxLIST_FORMAT_CENTRE, 200);
  list_->AppendColumn("Value", wxLIST_FORMAT_CENTRE, 200);
  list_->AppendColumn("Option", wxLIST_FORMAT_CENTRE, 150);
  const auto rows = PositionSummaryRows(NmeaSolution{});
  for (size_t i = 0; i < rows.size(); ++i)
    list_->InsertItem(static_cast<long>(i), wxString::FromUTF8(rows[i].label));
  // The list fills the client area less 15 left, 21 top, 3 right and 45 bottom.
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->AddSpacer(21);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddSpacer(15);
  row->Add(list_, 1, wxEXPAND);
  row->AddSpacer(3);
  outer->Add(row, 1, wxEXPAND);
  outer->AddSpacer(45);
  SetSizer(outer);
  // The data thread's copies arrive here and change the list on this thread.
  bridge_.Register(
      WxLinkSink::kPositionSummaryMessage, [this](platform::Message& message) -> intptr_t {
        if (auto* solution = platform::PayloadValue<NmeaSolution>(message.payload.get()))
          UpdatePosition(*solution);
        return 0;
      });
  sink_.SetPositionSummaryTarget(&bridge_.GetTarget());
  platform::DismissRuns(*this, [this] { Hide(); });
}

CPagePosition::~CPagePosition() {
  sink_.SetPositionSummaryTarget(nullptr);
}

void CPagePosition::UpdatePosition(const NmeaSolution& solution) {
  const auto rows = PositionSummaryRows(solution);
  for (size_t i = 0; i < rows.size(); ++i)
    list_->SetItem(static_cast<long>(i), 1, wxString::FromUTF8(rows[i].value));
}
