/*
 * Shows the first wizard page, carries its input to the machine and brings the machine's decisions
 * back to the controls. Next gathers the controls into a SelectFileRequest; after that each timer
 * event goes through m_ticks to the machine, which answers by calling the view methods at the end
 * of the file. Keep() must follow a call outside a tick that can start or stop the ticking,
 * because the machine only changes its own flag and the wx timer has to be brought into line with
 * it.
 */
#include "flashloader/CSelectFile.h"

#include "flashloader/CAdvanceSetting.h"
#include "flashloader/CMyPic.h"
#include "flashloader/CWizardPages.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/SerialPort.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace flashloader {

namespace {
constexpr int kTimerId = 10;
}

// The machine gets this page as its view before the controls exist, which works because its
// constructor only stores the references.
CSelectFile::CSelectFile(wxWindow* parent, CWizardPages& wizard, WizardContext& context)
    : wxPanel(parent, wxID_ANY),
      m_wizard(wizard),
      m_context(context),
      m_machine(context.engine, context.matcher, context.log, *this, context.session),
      m_timer(this, kTimerId) {
  auto* picture = new CMyPic(this, IDC_PICTURE);
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Update Setting");
  auto* grid = new wxFlexGridSizer(3, 4, 6);
  grid->AddGrowableCol(1);
  m_file =
      new wxTextCtrl(box->GetStaticBox(), IDC_UPDATE_FILE, "", wxDefaultPosition, wxSize(320, -1));
  m_port = new wxComboBox(box->GetStaticBox(), IDC_PORT, "", wxDefaultPosition, wxDefaultSize, 0,
                          nullptr, wxCB_DROPDOWN | wxCB_SORT);
  // The position in this list is passed on as the index into kTransferBauds, so both must keep the
  // same order; the machine also picks index 2 by number for 230400.
  const wxString bauds[] = {"9600", "115200", "230400", "460800", "921600"};
  m_baud = new wxComboBox(box->GetStaticBox(), IDC_BAUD, "", wxDefaultPosition, wxDefaultSize, 5,
                          bauds, wxCB_READONLY);
  grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Update File:"), 0,
            wxALIGN_CENTER_VERTICAL);
  grid->Add(m_file, 1, wxEXPAND);
  grid->Add(new wxButton(box->GetStaticBox(), IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize,
                         wxBU_EXACTFIT));
  grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Port:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_port, 1, wxEXPAND);
  // Fills the third column, so that the next label starts a new row.
  grid->AddSpacer(0);
  grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, "Baudrate:"), 0,
            wxALIGN_CENTER_VERTICAL);
  grid->Add(m_baud, 1, wxEXPAND);
  grid->AddSpacer(0);
  box->Add(grid, 0, wxEXPAND | wxALL, 6);
  m_advance = new wxCheckBox(box->GetStaticBox(), IDC_ADVANCE, "Advance Setting");
  box->Add(m_advance, 0, wxALL, 6);
  m_status = new wxTextCtrl(this, IDC_STATUS, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(picture, 0, wxEXPAND | wxBOTTOM, 6);
  top->Add(box, 0, wxEXPAND | wxBOTTOM, 6);
  top->Add(m_status, 0, wxEXPAND);
  SetSizer(top);

  Bind(wxEVT_BUTTON, &CSelectFile::OnBrowseFile, this, IDC_BROWSE);
  Bind(wxEVT_CHECKBOX, &CSelectFile::OnAdvanceSetting, this, IDC_ADVANCE);
  m_port->Bind(wxEVT_COMBOBOX_DROPDOWN, &CSelectFile::OnPortDropDown, this);
  Bind(wxEVT_TIMER, &CSelectFile::OnTimer, this, kTimerId);
  OnInitDialog();
}

CSelectFile::~CSelectFile() {
  m_timer.Stop();
}

void CSelectFile::OnInitDialog() {
  // A port from the command line is shown without listing the ports; the list is then filled when
  // the box is dropped down.
  if (m_context.commandLine.hasText)
    m_port->SetValue(wxString::FromUTF8(m_context.commandLine.portText));
  else
    FillPortList();
  m_baud->SetSelection(3);
  m_status->SetValue("Finish the config then click [Next].");
}

void CSelectFile::OnSetActive() {
  m_machine.OnSetActive();
}

void CSelectFile::FillPortList() {
  // Clear() empties the text field too, so a typed port name is saved and put back.
  const wxString typed = m_port->GetValue();
  m_port->Clear();
  for (const std::string& port : platform::SerialPort::ListPorts())
    m_port->Append(wxString::FromUTF8(port));
  m_port->SetValue(typed);
}

void CSelectFile::OnPortDropDown(wxCommandEvent& event) {
  FillPortList();
  event.Skip();
}

void CSelectFile::OnBrowseFile(wxCommandEvent&) {
  const std::string path =
      platform::ChooseFileToOpen(this, "", "", "", "Zelmor update file(*.bin)|*.bin|all(*.*)|*.*|");
  if (!path.empty()) m_file->SetValue(wxString::FromUTF8(path));
}

// The click has already turned the box over: left without OK, it shows what it showed before.
void CSelectFile::OnAdvanceSetting(wxCommandEvent&) {
  const bool before = !m_advance->GetValue();
  CAdvanceSetting dialog(this);
  const bool ok = platform::RunModal(dialog) == wxID_OK;
  // The box stands for the manual reset choice itself, so OK with the switch off clears it. If it
  // was ticked, the click clears it, before is true, and leaving without OK ticks it again.
  m_advance->SetValue(ok ? dialog.ManualReset() : before);
}

void CSelectFile::OnWizardNext() {
  SelectFileRequest request;
  request.filePath = m_file->GetValue().utf8_string();
  request.portText = m_port->GetValue().utf8_string();
  // GetSelection() gives -1 with nothing selected, which must not become an array index.
  request.transferBaudIndex = std::max(m_baud->GetSelection(), 0);
  request.manual = m_advance->GetValue();
  m_machine.OnWizardNext(request);
  // Starts the timer if the machine accepted the request; a refusal leaves the machine's flag
  // unchanged.
  m_ticks.Keep();
}

bool CSelectFile::OnQueryCancel() {
  const bool allowed = m_machine.QueryCancel();
  m_ticks.Keep();
  return allowed;
}

// Stops the wx timer alone; the machine's flag is untouched, so a later Keep() could start it
// again.
void CSelectFile::StopTimer() {
  m_timer.Stop();
}

void CSelectFile::OnTimer(wxTimerEvent&) {
  m_ticks.Tick();
}

void CSelectFile::SetStatus(const std::string& text) {
  m_status->SetValue(wxString::FromUTF8(text));
}

void CSelectFile::ShowMessage(const std::string& text) {
  platform::MessageBox(this, text, "", platform::MB_OK);
}

bool CSelectFile::AskYesNo(const std::string& text, const std::string& caption) {
  return platform::MessageBox(this, text, caption, platform::MB_YESNO) == platform::IDYES;
}

void CSelectFile::SetWizardButtons(unsigned buttons) {
  m_wizard.SetWizardButtons(buttons);
}

void CSelectFile::SelectTransferBaud(int index) {
  m_baud->SetSelection(index);
}

void CSelectFile::GoToTransferPage() {
  // Stopped first, so that no tick reaches this page while the next one is being shown.
  m_timer.Stop();
  m_wizard.ShowPage(1);
}

}  // namespace flashloader
