#include "phototagger/CPhototaggerDlg.h"

#include <unistd.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "phototagger/BasePositionText.h"
#include "phototagger/CAboutDlg.h"
#include "phototagger/CGEOTaggedList.h"
#include "phototagger/CProDlg.h"
#include "phototagger/CRTKOption.h"
#include "phototagger/CStaticPicture.h"
#include "phototagger/CTrajectroyDialog.h"
#include "phototagger/CWarningDiff.h"
#include "phototagger/CWeb.h"
#include "phototagger/GeotagRun.h"
#include "phototagger/ListFile.h"
#include "phototagger/ProcessChain.h"
#include "phototagger/PurgeDirectory.h"
#include "phototagger/RtkOptions.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/gnss/TextFields.h"
#include "stationdesk/views/ChinaRegion.h"
#include "stationdesk/views/MapOffsets.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Zelmor Phototagger";
enum BridgeMessage : uint32_t { kGeotagEnded = 1 };

constexpr const char* kBaseFilter =
    "Zelmor Binary(*.dat;*.qzv)|*.dat;*.qzv;*.DAT;*.QZV|RINEX file|*.*o;*.*O|RTCM|*.dat;*.DAT|ALL "
    "Files(*.*)|*.*||";
constexpr const char* kRoverFilter =
    "Zelmor Binary(*.dat;*.qzv)|*.dat;*.qzv;*.DAT;*.QZV|RINEX file|*.*o;*.*O|ALL Files(*.*)|*.*||";

bool IsReadable(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

wxTextCtrl* AddPathRow(wxWindow* parent, wxSizer* sizer, int editId, int buttonId) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* edit =
      new wxTextCtrl(parent, editId, "", wxDefaultPosition, wxSize(520, -1), wxTE_PROCESS_ENTER);
  row->Add(edit, 1, wxEXPAND | wxRIGHT, 6);
  row->Add(new wxButton(parent, buttonId, "Select"));
  sizer->Add(row, 0, wxEXPAND | wxALL, 4);
  return edit;
}

wxListCtrl* MakeList(wxWindow* parent, int id,
                     const std::vector<std::pair<const char*, double>>& columns) {
  auto* list = new wxListCtrl(parent, id, wxDefaultPosition, wxSize(420, 220),
                              wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  list->EnableCheckBoxes(true);
  const int width = list->GetClientSize().GetWidth();
  for (const auto& [name, fraction] : columns)
    list->AppendColumn(name, wxLIST_FORMAT_LEFT, static_cast<int>(width * fraction));
  return list;
}

wxStaticText* AddValue(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int id) {
  grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
  auto* value = new wxStaticText(parent, id, "...");
  grid->Add(value, 1, wxEXPAND);
  return value;
}

}  // namespace

bool IsRinexBaseName(const std::string& path) {
  return path.size() > 4 && (path.back() == 'o' || path.back() == 'O') &&
         path[path.size() - 4] == '.';
}

CPhototaggerDlg::CPhototaggerDlg(wxWindow* parent, std::string programFolder)
    : wxDialog(parent, IDD, kTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxRESIZE_BORDER),
      programFolder_(std::move(programFolder)),
      toolPath_(FindExiftool(programFolder_)),
      bridge_(*this) {
  auto* work = new wxStaticBoxSizer(
      wxVERTICAL, this,
      "Working directory (Geotag pictures if there are pictures in this directory)");
  AddPathRow(work->GetStaticBox(), work, IDC_WORK_DIR, IDC_SELECT_WORK_DIR);
  auto* base = new wxStaticBoxSizer(wxVERTICAL, this, "Base Data");
  AddPathRow(base->GetStaticBox(), base, IDC_BASE_FILE, IDC_SELECT_BASE);
  wxWindow* baseBox = base->GetStaticBox();
  base->Add(new wxCheckBox(baseBox, IDC_USE_BASE_POSITION,
                           "Input Base Position (check it when no position in base data file)"),
            0, wxALL, 4);
  auto* forms = new wxBoxSizer(wxHORIZONTAL);
  forms->Add(
      new wxRadioButton(baseBox, IDC_FORM_DEG, "DEG", wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
      0, wxRIGHT, 10);
  forms->Add(new wxRadioButton(baseBox, IDC_FORM_DMM, "DMm(DDMM.mm)"), 0, wxRIGHT, 10);
  forms->Add(new wxRadioButton(baseBox, IDC_FORM_DMS, "DMS(DD,MM,SS)"));
  base->Add(forms, 0, wxALL, 4);
  auto* position = new wxBoxSizer(wxHORIZONTAL);
  for (const auto& [label, id] : {std::pair{"Lat", IDC_BASE_LAT},
                                  {"Lon", IDC_BASE_LON},
                                  {"Height(Ellipsoid)", IDC_BASE_HEIGHT}}) {
    position->Add(new wxStaticText(baseBox, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                  4);
    position->Add(
        new wxTextCtrl(baseBox, id, "", wxDefaultPosition, wxSize(130, -1), wxTE_PROCESS_ENTER), 0,
        wxRIGHT, 8);
  }
  position->Add(new wxStaticText(baseBox, wxID_ANY, "Metres"), 0, wxALIGN_CENTER_VERTICAL);
  base->Add(position, 0, wxALL, 4);
  auto* rover = new wxStaticBoxSizer(wxVERTICAL, this, "Rover Data");
  AddPathRow(rover->GetStaticBox(), rover, IDC_ROVER_FILE, IDC_SELECT_ROVER);

  auto* offset = new wxBoxSizer(wxHORIZONTAL);
  offset->Add(new wxStaticText(this, wxID_ANY, "Height Offset"), 0,
              wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  offset->Add(new wxTextCtrl(this, IDC_HEIGHT_OFFSET, "0.000", wxDefaultPosition, wxSize(90, -1),
                             wxTE_PROCESS_ENTER),
              0, wxRIGHT, 4);
  // The heights are ellipsoidal: an offset is how the user turns them into heights above sea level.
  offset->Add(
      new wxStaticText(this, wxID_ANY,
                       "Metres(Tagged Altitude=Altitude+Offset; the altitude is ellipsoidal)"),
      0, wxALIGN_CENTER_VERTICAL);

  pictureList_ = MakeList(this, IDC_PICTURES,
                          {{"FileName", 1.0 / 5},
                           {"CreateTime", 1.0 / 4},
                           {"ModifyTime", 1.0 / 4},
                           {"CaptureTime", 1.0 / 4}});
  markList_ = MakeList(this, IDC_MARKS,
                       {{"UTC TIME", 1.0 / 3},
                        {"Latitude", 1.0 / 5},
                        {"Longitude", 1.0 / 5},
                        {"Altitude", 1.0 / 5},
                        {"Lat", 0},
                        {"Lon", 0},
                        {"Pos Type", 1.0 / 5}});
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  lists->Add(pictureList_, 1, wxEXPAND | wxRIGHT, 6);
  lists->Add(markList_, 1, wxEXPAND);

  preview_ = new CStaticPicture(this, IDC_PREVIEW, wxSize(240, 180), [this] {
    const std::string path =
        static_cast<wxStaticText*>(FindWindow(IDC_PICTURE_PATH))->GetLabel().utf8_string();
    return path == "..." ? std::string() : path;
  });
  auto* info = new wxFlexGridSizer(2, 4, 10);
  info->Add(new wxStaticText(this, wxID_ANY, "Preview"));
  info->Add(new wxStaticText(this, IDC_PICTURE_NUMBER, ""));
  info->Add(new wxStaticText(this, wxID_ANY, ""));
  info->Add(new wxStaticText(this, IDC_PICTURE_PATH, "..."));
  auto* version = AddValue(this, info, "GPSVersion", IDC_GPS_VERSION);
  version->Hide();
  AddValue(this, info, "Original Latitude", IDC_ORIGINAL_LAT);
  AddValue(this, info, "Original Longitude", IDC_ORIGINAL_LON);
  AddValue(this, info, "Original Altitude", IDC_ORIGINAL_ALT);
  AddValue(this, info, "Tagged Latitude", IDC_TAGGED_LAT);
  AddValue(this, info, "Tagged Longitude", IDC_TAGGED_LON);
  AddValue(this, info, "Tagged Altitude", IDC_TAGGED_ALT);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxCheckBox(this, IDC_REPLACE_CAPTURE_TIME,
                              "Use Event Mark UTC Time to replace Capture Time of the pictures"),
               1, wxALIGN_CENTER_VERTICAL);
  for (const auto& [id, text] : {std::pair{IDC_RTK_OPTION, "RTK Option"},
                                 {IDC_RUN, "RUN"},
                                 {IDC_GEOTAG, "Geotag"},
                                 {IDC_VIEW_PLOT, "ViewPlot"}})
    buttons->Add(new wxButton(this, id, text), 0, wxLEFT, 6);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (wxSizer* part : {static_cast<wxSizer*>(work), static_cast<wxSizer*>(base),
                        static_cast<wxSizer*>(rover), static_cast<wxSizer*>(offset)})
    sizer->Add(part, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  sizer->Add(lists, 1, wxEXPAND | wxALL, 8);
  map_ = new CWeb(this, IDC_MAP, wxSize(420, 300));
  auto* mapChoice = new wxBoxSizer(wxHORIZONTAL);
  mapChoice->Add(new wxRadioButton(this, IDC_MAP_STANDARD, "International map", wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP),
                 0, wxRIGHT, 10);
  mapChoice->Add(new wxRadioButton(this, IDC_MAP_CHINA, "China map"));
  auto* mapColumn = new wxBoxSizer(wxVERTICAL);
  mapColumn->Add(mapChoice, 0, wxBOTTOM, 4);
  mapColumn->Add(map_, 1, wxEXPAND);
  auto* views = new wxBoxSizer(wxHORIZONTAL);
  views->Add(preview_, 0, wxRIGHT, 8);
  views->Add(info, 0, wxRIGHT, 8);
  views->Add(mapColumn, 1, wxEXPAND);
  sizer->Add(views, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(sizer);
  // Enter never ends this dialog (and so the program): it only opens a picker where one belongs.
  SetAffirmativeId(wxID_NONE);

  // The map settings that Stationdesk's preferences write.
  const std::string settings = platform::SettingsFilePath();
  SetGcj02Mode(Gcj02ModeFromText(
      platform::GetPrivateProfileString(kEnvironmentSection, "GCJ02OPT", "0", 260, settings)));
  const bool chinaMap = platform::EqualsNoCase(
      platform::GetPrivateProfileString(kEnvironmentSection, "GOOGLEURL", kMapDomainInternational,
                                        260, settings),
      kMapDomainChina);
  static_cast<wxRadioButton*>(FindWindow(chinaMap ? IDC_MAP_CHINA : IDC_MAP_STANDARD))
      ->SetValue(true);
  CreateChinaRegion();
  map_->Navigate(MapPagePath(programFolder_, chinaMap));

  result_ = new CGEOTaggedList(this, abort_);
  result_->SetViewPlot([this] { ViewPlot(); });

  bridge_.Register(kGeotagEnded, [this](platform::Message&) -> intptr_t {
    if (geotagWorker_.joinable()) geotagWorker_.join();
    result_->EndRun();
    SetRunning(false);
    return 0;
  });

  Bind(wxEVT_BUTTON, &CPhototaggerDlg::OnSelectWorkDir, this, IDC_SELECT_WORK_DIR);
  Bind(wxEVT_BUTTON, &CPhototaggerDlg::OnSelectBase, this, IDC_SELECT_BASE);
  Bind(wxEVT_BUTTON, &CPhototaggerDlg::OnSelectRover, this, IDC_SELECT_ROVER);
  Bind(wxEVT_TEXT_ENTER, &CPhototaggerDlg::OnSelectWorkDir, this, IDC_WORK_DIR);
  Bind(wxEVT_TEXT_ENTER, &CPhototaggerDlg::OnSelectBase, this, IDC_BASE_FILE);
  Bind(wxEVT_TEXT_ENTER, &CPhototaggerDlg::OnSelectRover, this, IDC_ROVER_FILE);
  Bind(
      wxEVT_TEXT_ENTER, [](wxCommandEvent&) {}, IDC_HEIGHT_OFFSET, IDC_BASE_HEIGHT);
  Bind(wxEVT_BUTTON, &CPhototaggerDlg::OnRun, this, IDC_RUN);
  Bind(wxEVT_BUTTON, &CPhototaggerDlg::OnGeotag, this, IDC_GEOTAG);
  Bind(wxEVT_BUTTON, &CPhototaggerDlg::OnViewPlot, this, IDC_VIEW_PLOT);
  Bind(wxEVT_BUTTON, &CPhototaggerDlg::OnRtkOption, this, IDC_RTK_OPTION);
  Bind(wxEVT_MENU, &CPhototaggerDlg::OnAbout, this, ID_ABOUT);
  Bind(wxEVT_CONTEXT_MENU, &CPhototaggerDlg::OnContextMenu, this);
  Bind(wxEVT_LIST_ITEM_SELECTED, &CPhototaggerDlg::OnPictureSelected, this, IDC_PICTURES);
  // The lists report no end of a scroll here (wheel, keys and bar alike), so the top rows are
  // compared once the events of a scroll are handled.
  Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
    FollowScrolledList();
    event.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, &CPhototaggerDlg::OnClose, this);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnMapChoice(false); }, IDC_MAP_STANDARD);
  Bind(
      wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnMapChoice(true); }, IDC_MAP_CHINA);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CANCEL);
  FindWindow(IDC_BASE_LAT)->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    static_cast<wxCheckBox*>(FindWindow(IDC_USE_BASE_POSITION))->SetValue(true);
    event.Skip();
  });
}

CPhototaggerDlg::~CPhototaggerDlg() {
  abort_ = 1;
  if (geotagWorker_.joinable()) geotagWorker_.join();
}

std::string CPhototaggerDlg::Text(int id) const {
  return static_cast<wxTextCtrl*>(FindWindow(id))->GetValue().utf8_string();
}

void CPhototaggerDlg::Say(const std::string& text) {
  platform::MessageBox(this, text, kTitle, platform::MB_OK);
}

void CPhototaggerDlg::OnClose(wxCloseEvent&) {
  // A running tagging stops after its current picture; its copies stay whole.
  abort_ = 1;
  if (geotagWorker_.joinable()) geotagWorker_.join();
  tags_.clear();
  Destroy();
}

void CPhototaggerDlg::OnContextMenu(wxContextMenuEvent&) {
  wxMenu menu;
  menu.Append(ID_ABOUT, "About Phototagger(&A)...");
  PopupMenu(&menu);
}

void CPhototaggerDlg::OnAbout(wxCommandEvent&) {
  CAboutDlg about(this);
  platform::RunModal(about);
}

void CPhototaggerDlg::OnSelectWorkDir(wxCommandEvent&) {
  const std::string folder = platform::ChooseFolder(this, "", Text(IDC_WORK_DIR));
  if (folder.empty()) return;
  workingFolder_ = folder;
  result_->SetWorkingFolder(folder);
  static_cast<wxTextCtrl*>(FindWindow(IDC_WORK_DIR))->ChangeValue(wxString::FromUTF8(folder));
  markList_->DeleteAllItems();
  marks_.clear();
  ScanPictures(folder);
  const std::string ppk = platform::JoinPath(WorkingTempFolder(folder), "result.ppk");
  if (IsReadable(ppk)) LoadPpkResults(ppk);
}

void CPhototaggerDlg::ScanPictures(const std::string& folder) {
  pictureList_->DeleteAllItems();
  pictures_.clear();
  wxBusyCursor busy;
  const ScanOutcome scan = RunPictureScan(toolPath_, folder);
  tags_.clear();
  if (!scan.ok) {
    Say(scan.failure);
    return;
  }
  tags_ = scan.tags;
  pictures_ = ListPictures(folder, tags_);
  for (const PictureItem& item : pictures_) {
    const long row =
        pictureList_->InsertItem(pictureList_->GetItemCount(), wxString::FromUTF8(item.FileName));
    pictureList_->SetItem(row, 1, wxString::FromUTF8(item.CreateTime));
    pictureList_->SetItem(row, 2, wxString::FromUTF8(item.ModifyTime));
    pictureList_->SetItem(row, 3, wxString::FromUTF8(item.CaptureTime));
    pictureList_->CheckItem(row, true);
  }
}

void CPhototaggerDlg::AddMarkRow(const MarkRow& mark) {
  const long row =
      markList_->InsertItem(markList_->GetItemCount(), wxString::FromUTF8(mark.utcTime));
  const std::string texts[] = {mark.latitudeText, mark.longitudeText, mark.altitude,
                               mark.latitude,     mark.longitude,     mark.posType};
  for (int column = 0; column < 6; ++column)
    markList_->SetItem(row, column + 1, wxString::FromUTF8(texts[column]));
  markList_->CheckItem(row, true);
}

int CPhototaggerDlg::LoadPpkResults(const std::string& path) {
  std::ifstream file(path);
  if (!file.is_open()) {
    Say(platform::Format("Failed to open the ppk file(%s)", path.c_str()));
    return -1;
  }
  markList_->DeleteAllItems();
  marks_ = ReadPpkResults(file);
  for (const MarkRow& mark : marks_) AddMarkRow(mark);
  return 0;
}

void CPhototaggerDlg::OnSelectBase(wxCommandEvent&) {
  const std::string typed = Text(IDC_BASE_FILE);
  const std::string path =
      platform::ChooseFileToOpen(this, "", FolderOf(typed), typed, kBaseFilter);
  if (path.empty()) return;
  baseFile_ = path;
  baseIsRinex_ = IsRinexBaseName(path);
  static_cast<wxTextCtrl*>(FindWindow(IDC_BASE_FILE))->ChangeValue(wxString::FromUTF8(path));
}

void CPhototaggerDlg::OnSelectRover(wxCommandEvent&) {
  const std::string typed = Text(IDC_ROVER_FILE);
  const std::string path =
      platform::ChooseFileToOpen(this, "", FolderOf(typed), typed, kRoverFilter);
  if (path.empty()) return;
  const std::string extension = fs::path(path).extension().string();
  const bool rinex = !extension.empty() && (extension.back() == 'o' || extension.back() == 'O');
  if (rinex) {
    std::string found[3];
    const char letters[] = {'n', 'g', 'c'};
    for (int k = 0; k < 3; ++k) {
      std::string candidate = path;
      candidate.back() = letters[k];
      if (IsReadable(candidate)) found[k] = candidate;
    }
    navigationN_ = found[0];
    navigationG_ = found[1];
    navigationC_ = found[2];
    if (found[0].empty() && found[1].empty() && found[2].empty()) {
      Say("Can't ppk because no *.*n/.*.*g/*.*c file!");
      return;
    }
  }
  roverFile_ = path;
  roverIsRinex_ = rinex;
  static_cast<wxTextCtrl*>(FindWindow(IDC_ROVER_FILE))->ChangeValue(wxString::FromUTF8(path));
}

bool CPhototaggerDlg::ReadBasePosition(BasePosition& position) {
  const std::string latitude(TrimAny(Text(IDC_BASE_LAT), kBlanksAndLineEnds));
  const std::string longitude(TrimAny(Text(IDC_BASE_LON), kBlanksAndLineEnds));
  const std::string height(TrimAny(Text(IDC_BASE_HEIGHT), kBlanksAndLineEnds));
  if (latitude.empty() || longitude.empty() || height.empty()) {
    Say("Please input the lat/lon/height value");
    return false;
  }
  AngleForm form = AngleForm::DegreesMinutesSeconds;
  if (static_cast<wxRadioButton*>(FindWindow(IDC_FORM_DEG))->GetValue())
    form = AngleForm::Degrees;
  else if (static_cast<wxRadioButton*>(FindWindow(IDC_FORM_DMM))->GetValue())
    form = AngleForm::DegreesMinutes;
  const auto lat = ParseAngle(latitude, form);
  if (!lat) {
    Say("The lat value must be XXX,XX,XX");
    return false;
  }
  const auto lon = ParseAngle(longitude, form);
  if (!lon) {
    Say("The lon value must be XXX,XX,XX");
    return false;
  }
  position = {*lat, *lon, std::atof(height.c_str())};
  return true;
}

void CPhototaggerDlg::OnRun(wxCommandEvent&) {
  if (workingFolder_.empty()) return Say("Please select working path.");
  if (baseFile_.empty()) return Say("Please select the base data.");
  if (roverFile_.empty()) return Say("Please select the rover data.");
  for (const std::string* path : {&workingFolder_, &baseFile_, &roverFile_}) {
    if (auto problem = ListFilePathProblem(*path)) return Say(*problem);
  }
  const std::string ppk = platform::JoinPath(WorkingTempFolder(workingFolder_), "result.ppk");
  if (IsReadable(ppk) &&
      platform::MessageBox(this,
                           "The ppk results exist. Click Yes (Y) to overwrite, No (N) to stop RUN.",
                           "Warning!", platform::MB_YESNO) != platform::IDYES)
    return;
  markList_->DeleteAllItems();
  marks_.clear();
  ChainInputs inputs;
  inputs.useBasePosition = static_cast<wxCheckBox*>(FindWindow(IDC_USE_BASE_POSITION))->GetValue();
  if (inputs.useBasePosition && !ReadBasePosition(inputs.basePosition)) return;
  inputs.workingFolder = workingFolder_;
  inputs.baseFile = baseFile_;
  inputs.roverFile = roverFile_;
  inputs.baseIsRinex = baseIsRinex_;
  inputs.roverIsRinex = roverIsRinex_;
  inputs.navigationN = navigationN_;
  inputs.navigationG = navigationG_;
  inputs.navigationC = navigationC_;
  CProDlg progress(this, inputs, ChainPrograms::InFolder(programFolder_),
                   ReadRtkOptions(platform::WinIniPath()));
  if (platform::RunModal(progress) != wxID_OK) return;
  if (LoadPpkResults(ppk) == 0) Geotag();
}

std::vector<PictureItem> CPhototaggerDlg::TickedPictures() const {
  std::vector<PictureItem> ticked;
  for (long row = 0;
       row < pictureList_->GetItemCount() && row < static_cast<long>(pictures_.size()); ++row)
    if (pictureList_->IsItemChecked(row)) ticked.push_back(pictures_[row]);
  return ticked;
}

std::vector<MarkRow> CPhototaggerDlg::TickedMarks() const {
  std::vector<MarkRow> ticked;
  for (long row = 0; row < markList_->GetItemCount() && row < static_cast<long>(marks_.size());
       ++row)
    if (markList_->IsItemChecked(row)) ticked.push_back(marks_[row]);
  return ticked;
}

int CPhototaggerDlg::PrepareGeotag() {
  const double offset = std::atof(Text(IDC_HEIGHT_OFFSET).c_str());
  if (pictures_.empty()) {
    std::ofstream table(platform::JoinPath(platform::JoinPath(workingFolder_, "geotag"), "ppk.txt"),
                        std::ios::binary | std::ios::trunc);
    if (!table.is_open()) {
      Say("Failed to Create ppk.txt File.Please check the working directory.");
      return -1;
    }
    table << MarksOnlyTable(marks_, offset);
    table.close();
    Say("No Picture. Please check the result in ppk.txt in .\\geotag");
    return -1;
  }
  lastCheck_ = CheckGeotag(TickedPictures(), TickedMarks());
  if (lastCheck_.result == -1) Say(lastCheck_.message);
  return lastCheck_.result;
}

void CPhototaggerDlg::OnGeotag(wxCommandEvent&) {
  Geotag();
}

void CPhototaggerDlg::Geotag() {
  if (GeotagRunning()) return;
  if (workingFolder_.empty()) return Say("Please select working path.");
  const std::string geotag = platform::JoinPath(workingFolder_, "geotag");
  std::error_code error;
  if (fs::exists(geotag, error)) {
    if (platform::MessageBox(
            this, "Click (Y) to overwrite the results in the geotag directory, (N) to exit exif.",
            "Geotag Dir Create", platform::MB_YESNO) != platform::IDYES)
      return;
    PurgeDirectory(geotag, false);
  }
  fs::create_directories(geotag, error);
  const int check = PrepareGeotag();
  if (check == -1) return;
  if (check == -2) {
    CWarningDiff warning(this, lastCheck_.warnings);
    if (platform::RunModal(warning) != wxID_OK) return;
  }
  if (toolPath_.empty() || !IsReadable(toolPath_)) return Say("Exiftool not found!");

  // The pairs are fixed here: ticks changed during the run cannot move a position to another
  // picture.
  GeotagJob job;
  job.workingFolder = workingFolder_;
  job.toolPath = toolPath_;
  job.heightOffset = std::atof(Text(IDC_HEIGHT_OFFSET).c_str());
  job.replaceCaptureTime =
      static_cast<wxCheckBox*>(FindWindow(IDC_REPLACE_CAPTURE_TIME))->GetValue();
  job.tickedPictures = lastCheck_.tickedPictures;
  const std::vector<PictureItem> pictures = TickedPictures();
  const std::vector<MarkRow> marks = TickedMarks();
  for (std::size_t k = 0; k < marks.size() && k < pictures.size(); ++k)
    job.pairs.push_back({pictures[k].FileName, marks[k]});

  result_->SetWorkingFolder(workingFolder_);
  result_->StartRun(geotag);
  SetRunning(true);
  abort_ = 0;
  geotagWorker_ = std::thread([this, job = std::move(job), report = result_->PostingReport(),
                               target = bridge_.GetTarget()]() {
    RunGeotag(job, *report, abort_);
    target.Post(kGeotagEnded);
  });
}

void CPhototaggerDlg::SetRunning(bool running) {
  for (int id : {IDC_RUN, IDC_GEOTAG, IDC_SELECT_WORK_DIR, IDC_WORK_DIR, IDC_PICTURES, IDC_MARKS})
    FindWindow(id)->Enable(!running);
}

void CPhototaggerDlg::OnViewPlot(wxCommandEvent&) {
  ViewPlot();
}

void CPhototaggerDlg::ViewPlot() {
  if (workingFolder_.empty()) return Say("Please select working path.");
  const std::string working = WorkingTempFolder(workingFolder_);
  const std::string track = platform::JoinPath(working, "result.nmea");
  const std::string results = platform::JoinPath(working, "result.ppk");
  std::string plotter = platform::JoinPath(programFolder_, "rtkplot");
  if (!IsReadable(plotter)) plotter = "/usr/bin/rtkplot_qt";
  if (!IsReadable(plotter)) return Say("rtkplot not found!");
  if (!IsReadable(track))
    return Say(platform::Format("Files(%s) for Interpolation is not found", track.c_str()));
  if (!IsReadable(results))
    return Say(platform::Format("Files(%s) after Interpolation is not found", results.c_str()));
  if (!platform::StartDetached({plotter, track})) return Say("Failed to start rtkplot");
  CTrajectroyDialog trajectory(this, results, programFolder_,
                               static_cast<wxRadioButton*>(FindWindow(IDC_MAP_CHINA))->GetValue());
  platform::RunModal(trajectory);
}

void CPhototaggerDlg::OnMapChoice(bool chinaMap) {
  map_->Navigate(MapPagePath(programFolder_, chinaMap));
}

void CPhototaggerDlg::ShowTaggedPosition(const GeotagResultRow* tagged) {
  if (!map_->Loaded()) return;
  if (!tagged) {
    map_->Page().CallScriptFunction("clearDot");
    return;
  }
  const auto signedValue = [](const std::string& text, char negative) {
    if (text.empty()) return 0.0;
    const double value = std::atof(text.c_str() + 1);
    return std::toupper(static_cast<unsigned char>(text[0])) == negative ? -value : value;
  };
  const double latitude = signedValue(tagged->latitude, 'S');
  const double longitude = signedValue(tagged->longitude, 'W');
  const double altitude = std::atof(tagged->altitude.c_str());
  if (latitude == 0 && longitude == 0 && altitude == 0) return Say("No GPS INFO");
  double mapLatitude = 0, mapLongitude = 0;
  WgsToGcj02(latitude, longitude, mapLatitude, mapLongitude);
  map_->Page().CallScriptFunction(
      "showpic", {platform::Format("%.12f", mapLongitude), platform::Format("%.12f", mapLatitude)});
}

void CPhototaggerDlg::OnPictureSelected(wxListEvent& event) {
  ShowPictureTags(static_cast<int>(event.GetIndex()));
}

void CPhototaggerDlg::ShowPictureTags(int row) {
  if (row < 0 || row >= static_cast<int>(pictures_.size())) return;
  const std::string name = pictures_[row].FileName;
  const std::string path = platform::JoinPath(workingFolder_, name);
  const auto show = [this](int id, const std::string& text) {
    static_cast<wxStaticText*>(FindWindow(id))->SetLabel(wxString::FromUTF8(text));
  };
  show(IDC_PICTURE_NUMBER, platform::Format("PIC%d", row + 1));
  show(IDC_PICTURE_PATH, path);
  GeotagResultRow original;
  if (ReadBackTags(path, original)) {
    show(IDC_ORIGINAL_LAT, original.latitude);
    show(IDC_ORIGINAL_LON, original.longitude);
    show(IDC_ORIGINAL_ALT, original.altitude);
  } else if (const auto tag = tags_.find(name); tag != tags_.end()) {
    show(IDC_GPS_VERSION, tag->second.gpsVersion);
    show(IDC_ORIGINAL_LAT, tag->second.latitude);
    show(IDC_ORIGINAL_LON, tag->second.longitude);
    show(IDC_ORIGINAL_ALT, tag->second.altitude);
  }
  GeotagResultRow tagged;
  const bool read =
      ReadBackTags(platform::JoinPath(platform::JoinPath(workingFolder_, "geotag"), name), tagged);
  show(IDC_TAGGED_LAT, read ? tagged.latitude : "Not JPG/No Tag");
  show(IDC_TAGGED_LON, read ? tagged.longitude : "Not JPG/No Tag");
  show(IDC_TAGGED_ALT, read ? tagged.altitude : "Not JPG/No Tag");
  ShowTaggedPosition(read ? &tagged : nullptr);
  preview_->Refresh();
}

void CPhototaggerDlg::OnRtkOption(wxCommandEvent&) {
  CRTKOption options(this, platform::WinIniPath());
  platform::RunModal(options);
}

// Keeps both lists on the same top row: the list whose top row moved is the scrolled one, and the
// other follows it by as many rows. The follow is recorded as seen, so it never scrolls back.
void CPhototaggerDlg::FollowScrolledList() {
  if (!pictureList_ || !markList_) return;
  const long pictureTop = pictureList_->GetTopItem();
  const long markTop = markList_->GetTopItem();
  if (pictureTop == pictureTop_ && markTop == markTop_) return;
  const bool picturesMoved = pictureTop != pictureTop_;
  wxListCtrl& other = picturesMoved ? *markList_ : *pictureList_;
  const long target = picturesMoved ? pictureTop : markTop;
  const long current = picturesMoved ? markTop : pictureTop;
  if (target != current && other.GetItemCount() > 0) {
    wxRect row;
    const long measured = std::min(target, static_cast<long>(other.GetItemCount() - 1));
    if (other.GetItemRect(measured, row) && row.height > 0)
      other.ScrollList(0, static_cast<int>((target - current) * row.height));
  }
  pictureTop_ = pictureList_->GetTopItem();
  markTop_ = markList_->GetTopItem();
}
