#include "phototagger/CPhototaggerDlg.h"

#include <unistd.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <algorithm>
#include <utility>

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
#include "platform/DialogLayout.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Paths.h"
#include "platform/PickerFolders.h"
#include "platform/Process.h"
#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/CoordinateText.h"
#include "stationdesk/views/ChinaRegion.h"
#include "stationdesk/views/MapOffsets.h"
#include "stationdesk/views/MapSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Zelmor Phototagger";
enum BridgeMessage : uint32_t { kGeotagEnded = 1 };

// RINEX is known by its first line whatever its name; the RINEX entry shows the usual names.
constexpr const char* kBaseFilter =
    "Zelmor Binary(*.dat;*.qzv)|*.dat;*.qzv;*.DAT;*.QZV|RINEX "
    "file|*.*o;*.*O;*.obs;*.OBS;*.rnx;*.RNX|RTCM|*.dat;*.DAT|ALL "
    "Files(*.*)|*.*||";
constexpr const char* kRoverFilter =
    "Zelmor Binary(*.dat;*.qzv)|*.dat;*.qzv;*.DAT;*.QZV|RINEX "
    "file|*.*o;*.*O;*.obs;*.OBS;*.rnx;*.RNX|ALL "
    "Files(*.*)|*.*||";

// A column's heading and the widest text it is made to show at start; a column without one
// is hidden (the marks' raw degrees).
struct ListColumn {
  const char* heading;
  const char* widest;
};

// Room beside a text in its column, and for the scroll bar and the frame beside the columns.
constexpr int kColumnMargin = 16;
constexpr int kListMargin = 24;
// Rows each list shows whole however small the screen is made for (a laptop's 1280x800); the
// map gives up its room first.
constexpr int kShownRows = 10;
constexpr int kMapHeight = 300;
constexpr int kSmallestMapHeight = 90;
constexpr int kSmallestPreviewHeight = 90;
// The narrowest the picture names are shortened to, so the times beside them stay in view.
constexpr int kSmallestNameColumn = 90;
// Names of up to 30 characters stay whole (a camera's name with a counter and a suffix); the
// creation and modification times give up their room for them first, down to this.
constexpr const char* kWholeName = "DSC_20131009_160444_0001_W.JPG";
constexpr int kSmallestTimeColumn = 70;

int TextWidth(const wxWindow& window, const wxString& text) {
  return window.GetTextExtent(text).GetWidth() + kColumnMargin;
}

// A report list's height for that many rows below its heading, with a horizontal scroll bar.
int ListHeightFor(wxListCtrl& list, int rows) {
  list.InsertItem(0, "Xy");
  wxRect row;
  const int rowHeight =
      list.GetItemRect(0, row) && row.height > 0 ? row.height : list.GetCharHeight() + 8;
  list.DeleteAllItems();
  return wxRendererNative::Get().GetHeaderButtonHeight(&list) + rows * rowHeight +
         wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, &list) + 4;
}

// Each column as wide as its widest text, and the list as wide as its columns, so that the
// dialog's default size shows them whole.
wxListCtrl* MakeList(wxWindow* parent, int id, const std::vector<ListColumn>& columns) {
  auto* list = new wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                              wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  list->EnableCheckBoxes(true);
  int total = kListMargin;
  // The first column holds the row's check box beside its text.
  int checkBox = wxRendererNative::Get().GetCheckBoxSize(list).GetWidth();
  for (const ListColumn& column : columns) {
    int width = column.widest
                    ? std::max(TextWidth(*list, column.heading), TextWidth(*list, column.widest))
                    : 0;
    width += std::exchange(checkBox, 0);
    list->AppendColumn(column.heading, wxLIST_FORMAT_LEFT, width);
    total += width;
  }
  list->SetMinSize(wxSize(total, ListHeightFor(*list, kShownRows)));
  return list;
}

// The width the first column needs to draw the text whole beside its check box, as the list
// itself measures it.
int WholeTextWidth(wxListCtrl& list, const char* text) {
  const int kept = list.GetColumnWidth(0);
  list.InsertItem(0, text);
  list.SetColumnWidth(0, wxLIST_AUTOSIZE);
  const int width = list.GetColumnWidth(0);
  list.DeleteAllItems();
  list.SetColumnWidth(0, kept);
  return width;
}

// After a fill: every shown column as wide as its longest text or its heading, whichever is
// wider; hidden columns stay hidden.
void FitColumns(wxListCtrl& list) {
  for (int column = 0; column < list.GetColumnCount(); ++column) {
    if (list.GetColumnWidth(column) == 0) continue;
    list.SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
    const int heading = list.GetColumnWidth(column);
    list.SetColumnWidth(column, wxLIST_AUTOSIZE);
    if (list.GetColumnWidth(column) < heading) list.SetColumnWidth(column, heading);
  }
  // The headings are drawn again at their final widths, not left as the measuring drew them.
  list.Refresh();
}

wxStaticText* AddValue(wxWindow* parent, wxFlexGridSizer* grid, const char* label, int id) {
  grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
  auto* value = new wxStaticText(parent, id, "...");
  grid->Add(value, 1, wxEXPAND);
  return value;
}

}  // namespace

CPhototaggerDlg::CPhototaggerDlg(wxWindow* parent, std::string programFolder)
    : wxDialog(parent, IDD, kTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxRESIZE_BORDER),
      session_(std::move(programFolder)),
      toolPath_(FindExiftool(session_.ProgramFolder())),
      bridge_(*this) {
  // Made in the order the keyboard moves through them.
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  AddRecordingRows(sizer);
  const int widthForWholeNames = AddLists(sizer);
  wxSizer* pictureInfo = MakePictureInfo();
  wxSizer* buttons = MakeCommandButtons();
  auto* views = new wxBoxSizer(wxHORIZONTAL);
  views->Add(preview_, 0, wxRIGHT, 8);
  views->Add(pictureInfo, 0, wxRIGHT, 8);
  views->Add(MakeMapColumn(), 1, wxEXPAND);
  sizer->Add(views, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(sizer);
  FitToScreen(*sizer, widthForWholeNames);
  // Enter never ends this dialog (and so the program): it only opens a picker where one belongs.
  SetAffirmativeId(wxID_NONE);
  ShowMapPage();

  result_ = new CGEOTaggedList(this, abort_);
  result_->SetViewPlot([this] { ViewPlot(); });
  bridge_.Register(kGeotagEnded, [this](platform::Message&) -> intptr_t {
    if (geotagWorker_.joinable()) geotagWorker_.join();
    result_->EndRun();
    SetRunning(false);
    return 0;
  });
  BindCommands();
}

// The working folder, the base with its typed position, the rover and the height offset.
void CPhototaggerDlg::AddRecordingRows(wxSizer* sizer) {
  auto* work = new wxStaticBoxSizer(
      wxVERTICAL, this,
      "Working directory (Geotag pictures if there are pictures in this directory)");
  workDirEdit_ =
      platform::AddTextWithButton(work->GetStaticBox(), work, IDC_WORK_DIR, IDC_SELECT_WORK_DIR,
                                  "Select", 520, wxTE_PROCESS_ENTER);
  auto* base = new wxStaticBoxSizer(wxVERTICAL, this, "Base Data");
  wxWindow* baseBox = base->GetStaticBox();
  baseEdit_ = platform::AddTextWithButton(baseBox, base, IDC_BASE_FILE, IDC_SELECT_BASE, "Select",
                                          520, wxTE_PROCESS_ENTER);
  useBasePosition_ =
      platform::AddCheckLine(baseBox, base, IDC_USE_BASE_POSITION,
                             "Input Base Position (check it when no position in base data file)");
  base->Add(platform::RadioRow(baseBox, {{IDC_FORM_DEG, "DEG"},
                                         {IDC_FORM_DMM, "DMm(DDMM.mm)"},
                                         {IDC_FORM_DMS, "DMS(DD,MM,SS)"}}),
            0, wxALL, 4);
  formDegrees_ = static_cast<wxRadioButton*>(baseBox->FindWindow(IDC_FORM_DEG));
  formMinutes_ = static_cast<wxRadioButton*>(baseBox->FindWindow(IDC_FORM_DMM));
  const platform::TextFieldRow position =
      platform::LabelledTextRow(baseBox,
                                {{"Lat", IDC_BASE_LAT, 130, 8},
                                 {"Lon", IDC_BASE_LON, 130, 8},
                                 {"Height(Ellipsoid)", IDC_BASE_HEIGHT, 130, 8}},
                                "Metres", wxTE_PROCESS_ENTER);
  baseLatitude_ = position.edits[0];
  baseLongitude_ = position.edits[1];
  baseHeight_ = position.edits[2];
  base->Add(position.row, 0, wxALL, 4);
  auto* rover = new wxStaticBoxSizer(wxVERTICAL, this, "Rover Data");
  roverEdit_ = platform::AddTextWithButton(rover->GetStaticBox(), rover, IDC_ROVER_FILE,
                                           IDC_SELECT_ROVER, "Select", 520, wxTE_PROCESS_ENTER);
  // The heights are ellipsoidal: an offset is how the user turns them into heights above sea level.
  const platform::TextFieldRow offset = platform::LabelledTextRow(
      this, {{"Height Offset", IDC_HEIGHT_OFFSET, 90, 4, "0.000"}},
      "Metres(Tagged Altitude=Altitude+Offset; the altitude is ellipsoidal)", wxTE_PROCESS_ENTER);
  heightOffset_ = offset.edits[0];
  for (wxSizer* part : {static_cast<wxSizer*>(work), static_cast<wxSizer*>(base),
                        static_cast<wxSizer*>(rover), static_cast<wxSizer*>(offset.row)})
    sizer->Add(part, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
}

// The two lists side by side; returns how much wider than its smallest the dialog must be for
// names of 30 characters to stay whole.
int CPhototaggerDlg::AddLists(wxSizer* sizer) {
  // The widest texts: a camera's file name with a counter, the times as the lists write them,
  // a mark's coordinates and height.
  pictureList_ = MakeList(this, IDC_PICTURES,
                          {{"FileName", "IMG_20131009_160444_0001.jpg"},
                           {"CreateTime", "2013/10/09 16:04:44"},
                           {"ModifyTime", "2013/10/09 16:04:44"},
                           {"CaptureTime", "2013:10:09 16:04:44"}});
  markList_ = MakeList(this, IDC_MARKS,
                       {{"UTC TIME", "2013:10:09 16:04:44.000"},
                        {"Latitude", "N22 30 30.000000"},
                        {"Longitude", "E113 15 30.000000"},
                        {"Altitude", "1234.5678"},
                        {"Lat", nullptr},
                        {"Lon", nullptr},
                        {"Pos Type", "SINGLE"}});
  // The mark list as wide as its columns; the picture list takes the rest, its names shortened
  // to what the times beside them leave (FitNameColumn).
  longestName_ = pictureList_->GetColumnWidth(0);
  wholeName_ = WholeTextWidth(*pictureList_, kWholeName);
  for (int column = 1; column < 4; ++column)
    timeWidths_[column - 1] = pictureList_->GetColumnWidth(column);
  // Smallest: the names and two of the times shortened; wanted: names of 30 characters whole.
  const int pictureColumns = pictureList_->GetMinSize().GetWidth() - longestName_;
  const int shortened = 2 * (timeWidths_[0] - kSmallestTimeColumn);
  pictureList_->SetMinSize(wxSize(pictureColumns + kSmallestNameColumn - shortened,
                                  pictureList_->GetMinSize().GetHeight()));
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  lists->Add(pictureList_, 1, wxEXPAND | wxRIGHT, 6);
  lists->Add(markList_, 0, wxEXPAND);
  sizer->Add(lists, 1, wxEXPAND | wxALL, 8);
  return pictureColumns + wholeName_ - pictureList_->GetMinSize().GetWidth();
}

// The preview and, beside it, the selected picture's number, path and GPS tags.
wxSizer* CPhototaggerDlg::MakePictureInfo() {
  preview_ = new CStaticPicture(this, IDC_PREVIEW, wxSize(240, 180), [this] {
    const std::string path = picturePath_->GetLabel().utf8_string();
    return path == "..." ? std::string() : path;
  });
  auto* info = new wxBoxSizer(wxVERTICAL);
  auto* heading = new wxBoxSizer(wxHORIZONTAL);
  heading->Add(new wxStaticText(this, wxID_ANY, "Preview"), 0, wxRIGHT, 10);
  pictureNumber_ = new wxStaticText(this, IDC_PICTURE_NUMBER, "");
  heading->Add(pictureNumber_);
  // The GPS version is kept for the selected picture but not shown, nor is its label.
  auto* versionLabel = new wxStaticText(this, wxID_ANY, "GPSVersion");
  gpsVersion_ = new wxStaticText(this, IDC_GPS_VERSION, "...");
  versionLabel->Hide();
  gpsVersion_->Hide();
  heading->Add(versionLabel);
  heading->Add(gpsVersion_);
  info->Add(heading, 0, wxBOTTOM, 4);
  picturePath_ = new wxStaticText(this, IDC_PICTURE_PATH, "...");
  info->Add(picturePath_, 0, wxBOTTOM, 4);
  // The tags the picture has beside those of its tagged copy: three rows, not six.
  auto* values = new wxFlexGridSizer(4, 4, 10);
  for (const auto& [k, original, tagged, originalId, taggedId] :
       {std::tuple{0, "Original Latitude", "Tagged Latitude", IDC_ORIGINAL_LAT, IDC_TAGGED_LAT},
        std::tuple{1, "Original Longitude", "Tagged Longitude", IDC_ORIGINAL_LON, IDC_TAGGED_LON},
        std::tuple{2, "Original Altitude", "Tagged Altitude", IDC_ORIGINAL_ALT, IDC_TAGGED_ALT}}) {
    original_[k] = AddValue(this, values, original, originalId);
    tagged_[k] = AddValue(this, values, tagged, taggedId);
  }
  info->Add(values);
  return info;
}

wxSizer* CPhototaggerDlg::MakeCommandButtons() {
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  replaceCaptureTime_ =
      new wxCheckBox(this, IDC_REPLACE_CAPTURE_TIME,
                     "Use Event Mark UTC Time to replace Capture Time of the pictures");
  buttons->Add(replaceCaptureTime_, 1, wxALIGN_CENTER_VERTICAL);
  for (const auto& [id, text] : {std::pair{IDC_RTK_OPTION, "RTK Option"},
                                 {IDC_RUN, "RUN"},
                                 {IDC_GEOTAG, "Geotag"},
                                 {IDC_VIEW_PLOT, "ViewPlot"}})
    buttons->Add(new wxButton(this, id, text), 0, wxLEFT, 6);
  return buttons;
}

wxSizer* CPhototaggerDlg::MakeMapColumn() {
  map_ = new CWeb(this, IDC_MAP, wxSize(420, kMapHeight));
  wxBoxSizer* mapChoice = platform::RadioRow(
      this, {{IDC_MAP_STANDARD, "International map"}, {IDC_MAP_CHINA, "China map"}});
  mapChina_ = static_cast<wxRadioButton*>(FindWindow(IDC_MAP_CHINA));
  auto* mapColumn = new wxBoxSizer(wxVERTICAL);
  mapColumn->Add(mapChoice, 0, wxBOTTOM, 4);
  mapColumn->Add(map_, 1, wxEXPAND);
  return mapColumn;
}

// On a small screen the dialog stays on it whole: the map gives up its height first, then the
// preview, so the lists keep their rows; a narrow screen shortens the picture names.
void CPhototaggerDlg::FitToScreen(wxSizer& sizer, int widthForWholeNames) {
  const wxRect screen = wxDisplay(this).GetClientArea();
  // From the sizer's own need: the window's fitted size may already be cut to the screen.
  const int frame = GetSize().GetHeight() - GetClientSize().GetHeight();
  for (const auto& [view, smallest] :
       {std::pair<wxWindow*, int>{map_, kSmallestMapHeight}, {preview_, kSmallestPreviewHeight}}) {
    const int excess = sizer.GetMinSize().GetHeight() + frame - screen.GetHeight();
    if (excess <= 0) break;
    const wxSize size = view->GetMinSize();
    const int height = std::max(smallest, size.GetHeight() - excess);
    // The preview keeps the shape of a picture; the map only its width.
    const int width =
        view == preview_ ? size.GetWidth() * height / size.GetHeight() : size.GetWidth();
    view->SetMinSize(wxSize(width, height));
    Fit();
  }
  // A wider screen gives the lists the room to show names of 30 characters whole.
  SetSize(std::min(GetSize().GetWidth() + widthForWholeNames, screen.GetWidth()),
          std::min(GetSize().GetHeight(), screen.GetHeight()));
}

// The map settings that Stationdesk's preferences write choose the page.
void CPhototaggerDlg::ShowMapPage() {
  const MapSettings mapSettings = ReadMapSettings(platform::SettingsFilePath());
  SetGcj02Mode(mapSettings.gcj02Mode);
  const bool chinaMap = mapSettings.chinaDomain;
  static_cast<wxRadioButton*>(FindWindow(chinaMap ? IDC_MAP_CHINA : IDC_MAP_STANDARD))
      ->SetValue(true);
  CreateChinaRegion();
  map_->Navigate(MapPagePath(session_.ProgramFolder(), chinaMap));
}

void CPhototaggerDlg::BindCommands() {
  pictureList_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    FitNameColumn();
    event.Skip();
  });
  pictureList_->Bind(wxEVT_MOTION, &CPhototaggerDlg::OnPictureListMotion, this);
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
  // A file that cannot take a mark never pairs: its tick is taken back, its reason in view.
  Bind(
      wxEVT_LIST_ITEM_CHECKED,
      [this](wxListEvent& event) {
        const long row = event.GetIndex();
        if (row >= 0 && row < static_cast<long>(pictures_.size()) &&
            !pictures_[row].problem.empty())
          pictureList_->CheckItem(row, false);
      },
      IDC_PICTURES);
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
  baseLatitude_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    useBasePosition_->SetValue(true);
    event.Skip();
  });
}

CPhototaggerDlg::~CPhototaggerDlg() {
  abort_ = 1;
  if (geotagWorker_.joinable()) geotagWorker_.join();
}

std::string CPhototaggerDlg::Text(const wxTextCtrl* edit) {
  return edit->GetValue().utf8_string();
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
  const std::string folder =
      platform::ChooseFolder(this, "Select the working directory",
                             platform::PickerStartFolder(Text(workDirEdit_), {lastFolder_}));
  if (folder.empty()) return;
  lastFolder_ = folder;
  session_.SetWorkingFolder(folder);
  result_->SetWorkingFolder(folder);
  workDirEdit_->ChangeValue(wxString::FromUTF8(folder));
  markList_->DeleteAllItems();
  marks_.clear();
  ClearPictureTags();
  ScanPictures(folder);
  if (IsReadableFile(session_.ResultsPath())) LoadPpkResults(session_.ResultsPath());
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
  pictures_ = ListPictures(folder, tags_, scan.unreadable);
  for (const PictureItem& item : pictures_) {
    const long row =
        pictureList_->InsertItem(pictureList_->GetItemCount(), wxString::FromUTF8(item.FileName));
    pictureList_->SetItem(row, 1, wxString::FromUTF8(item.CreateTime));
    pictureList_->SetItem(row, 2, wxString::FromUTF8(item.ModifyTime));
    // A file that cannot take a mark says why in place of its capture time, unticked: paired,
    // it would take a mark it cannot hold or that belongs to the next picture.
    pictureList_->SetItem(
        row, 3, wxString::FromUTF8(item.problem.empty() ? item.CaptureTime : item.problem));
    pictureList_->CheckItem(row, item.problem.empty());
  }
  FitColumns(*pictureList_);
  longestName_ = pictureList_->GetColumnWidth(0);
  for (int column = 1; column < 4; ++column)
    timeWidths_[column - 1] = pictureList_->GetColumnWidth(column);
  FitNameColumn();
  if (!scan.unreadable.empty()) Say(UnreadablePicturesText(scan.unreadable));
}

// The names take the room the times leave, up to their longest; names of up to 30 characters
// stay whole while the creation and modification times can give up room for them.
void CPhototaggerDlg::FitNameColumn() {
  const int room = pictureList_->GetClientSize().GetWidth() -
                   wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, pictureList_);
  const int capture = timeWidths_[2];
  int created = timeWidths_[0];
  int modified = timeWidths_[1];
  const int kept = std::min(longestName_, wholeName_);
  int name = std::min(longestName_, room - capture - created - modified);
  if (name < kept) {
    name = std::max(kSmallestNameColumn, std::min(kept, room - capture - 2 * kSmallestTimeColumn));
    const int times = std::max(0, room - capture - name);
    created = std::clamp(times / 2, kSmallestTimeColumn, timeWidths_[0]);
    modified = std::clamp(times - times / 2, kSmallestTimeColumn, timeWidths_[1]);
  }
  name = std::max(kSmallestNameColumn, name);
  const int widths[] = {name, created, modified};
  for (int column = 0; column < 3; ++column)
    if (pictureList_->GetColumnWidth(column) != widths[column])
      pictureList_->SetColumnWidth(column, widths[column]);
}

// The mark list as wide as its columns after a fill, so that no room stands empty beside them;
// the picture list takes what it gives up.
void CPhototaggerDlg::FitMarkListWidth() {
  int columns = 0;
  for (int column = 0; column < markList_->GetColumnCount(); ++column)
    columns += markList_->GetColumnWidth(column);
  const int frame = markList_->GetSize().GetWidth() - markList_->GetClientSize().GetWidth();
  const int width = columns + frame + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, markList_);
  if (markList_->GetMinSize().GetWidth() == width) return;
  markList_->SetMinSize(wxSize(width, markList_->GetMinSize().GetHeight()));
  Layout();
}

// A name or a time shortened in its column is shown whole where the pointer rests on its row.
void CPhototaggerDlg::OnPictureListMotion(wxMouseEvent& event) {
  int flags = 0;
  const long row = pictureList_->HitTest(event.GetPosition(), flags);
  wxString tip;
  if (row >= 0 && row < static_cast<long>(pictures_.size())) {
    const PictureItem& item = pictures_[row];
    tip = wxString::FromUTF8(item.FileName);
    if (pictureList_->GetColumnWidth(1) < timeWidths_[0] ||
        pictureList_->GetColumnWidth(2) < timeWidths_[1])
      tip +=
          wxString::FromUTF8("\nCreateTime " + item.CreateTime + "\nModifyTime " + item.ModifyTime);
  }
  if (tip.empty())
    pictureList_->UnsetToolTip();
  else if (!pictureList_->GetToolTip() || pictureList_->GetToolTip()->GetTip() != tip)
    pictureList_->SetToolTip(tip);
  event.Skip();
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
  FitColumns(*markList_);
  FitMarkListWidth();
  return 0;
}

// A recording picker opens where the field's file is, else in the first of the fallbacks that
// exists, else in the latest download; on the filter that shows the files there.
std::string CPhototaggerDlg::PickRecording(const std::string& title, const std::string& typed,
                                           const char* wildcard,
                                           const std::vector<std::string>& fallbacks) {
  const std::string folder = platform::PickerStartFolder(typed, fallbacks);
  const std::string name = fs::path(typed).filename().string();
  const std::string path = platform::ChooseFileToOpen(
      this, title, folder, name, wildcard, platform::PickerFilterIndex(wildcard, folder, name));
  if (!path.empty()) lastFolder_ = fs::path(path).parent_path().string();
  return path;
}

void CPhototaggerDlg::OnSelectBase(wxCommandEvent&) {
  const std::string path = PickRecording("Select the base data", Text(baseEdit_), kBaseFilter,
                                         {lastFolder_, session_.WorkingFolder()});
  if (path.empty()) return;
  if (auto problem = session_.ChooseBase(path)) return Say(*problem);
  baseEdit_->ChangeValue(wxString::FromUTF8(path));
}

// The rover is mostly recorded beside the base: its picker follows the base's folder.
void CPhototaggerDlg::OnSelectRover(wxCommandEvent&) {
  const std::string path = PickRecording("Select the rover data", Text(roverEdit_), kRoverFilter,
                                         {Text(baseEdit_), lastFolder_, session_.WorkingFolder()});
  if (path.empty()) return;
  if (auto problem = session_.ChooseRover(path)) return Say(*problem);
  roverEdit_->ChangeValue(wxString::FromUTF8(path));
}

TypedBasePosition CPhototaggerDlg::TypedPosition() const {
  TypedBasePosition typed;
  typed.use = useBasePosition_->GetValue();
  typed.form = formDegrees_->GetValue()   ? AngleForm::Degrees
               : formMinutes_->GetValue() ? AngleForm::DegreesMinutes
                                          : AngleForm::DegreesMinutesSeconds;
  typed.latitude = Text(baseLatitude_);
  typed.longitude = Text(baseLongitude_);
  typed.height = Text(baseHeight_);
  return typed;
}

std::optional<double> CPhototaggerDlg::HeightOffset() {
  std::string problem;
  const std::optional<double> offset = ReadHeightOffset(Text(heightOffset_), problem);
  if (!offset) Say(problem);
  return offset;
}

void CPhototaggerDlg::OnRun(wxCommandEvent&) {
  // RUN takes the recordings the edits show, checked as a pick is.
  if (auto problem = session_.TakeShownRecordings(Text(baseEdit_), Text(roverEdit_)))
    return Say(*problem);
  if (session_.WorkingFolder().empty()) return Say("Please select working path.");
  if (session_.BaseFile().empty()) return Say("Please select the base data.");
  if (session_.RoverFile().empty()) return Say("Please select the rover data.");
  for (const std::string& path :
       {session_.WorkingFolder(), session_.BaseFile(), session_.RoverFile()}) {
    if (auto problem = ListFilePathProblem(path)) return Say(*problem);
  }
  // Every check that can refuse comes before the question: a refused RUN empties nothing.
  std::string problem;
  const std::optional<ChainInputs> inputs = session_.PrepareRun(TypedPosition(), problem);
  if (!inputs) return Say(problem);
  if (auto unwritable = ProcessingFoldersWriteProblem(session_.WorkingFolder()))
    return Say(*unwritable);
  // RUN ends in Geotag: an offset it could not use stops it before the post-processing.
  if (!HeightOffset()) return;
  const std::string ppk = session_.ResultsPath();
  if (IsReadableFile(ppk) &&
      platform::MessageBox(this,
                           "The ppk results exist. Click Yes (Y) to overwrite, No (N) to stop RUN.",
                           "Warning!", platform::MB_YESNO) != platform::IDYES)
    return;
  markList_->DeleteAllItems();
  marks_.clear();
  CProDlg progress(this, *inputs, ChainPrograms::InFolder(session_.ProgramFolder()),
                   ReadRtkOptions(platform::WinIniPath()));
  if (platform::RunModal(progress) != wxID_OK) return;
  if (LoadPpkResults(ppk) == 0) Geotag();
}

std::vector<PictureItem> CPhototaggerDlg::TickedPictures() const {
  std::vector<PictureItem> ticked;
  for (long row = 0;
       row < pictureList_->GetItemCount() && row < static_cast<long>(pictures_.size()); ++row)
    if (pictureList_->IsItemChecked(row) && pictures_[row].problem.empty())
      ticked.push_back(pictures_[row]);
  return ticked;
}

std::vector<MarkRow> CPhototaggerDlg::TickedMarks() const {
  std::vector<MarkRow> ticked;
  for (long row = 0; row < markList_->GetItemCount() && row < static_cast<long>(marks_.size());
       ++row)
    if (markList_->IsItemChecked(row)) ticked.push_back(marks_[row]);
  return ticked;
}

// The pairing's count check and its interval warning, and the tool: each can refuse the run.
bool CPhototaggerDlg::GeotagAccepted() {
  lastCheck_ = CheckGeotag(TickedPictures(), TickedMarks());
  if (lastCheck_.result == -1) {
    Say(lastCheck_.message);
    return false;
  }
  if (lastCheck_.result == -2) {
    CWarningDiff warning(this, lastCheck_.warnings);
    if (platform::RunModal(warning) != wxID_OK) return false;
  }
  if (toolPath_.empty() || !IsReadableFile(toolPath_)) {
    Say("Exiftool not found!");
    return false;
  }
  return true;
}

// Yes empties the geotag folder of an earlier run; false when the user stops.
bool CPhototaggerDlg::GeotagFolderReady(const std::string& geotag) {
  std::error_code error;
  if (fs::exists(geotag, error)) {
    if (platform::MessageBox(
            this, "Click (Y) to overwrite the results in the geotag directory, (N) to exit exif.",
            "Geotag Dir Create", platform::MB_YESNO) != platform::IDYES)
      return false;
    PurgeDirectory(geotag, false);
  }
  fs::create_directories(geotag, error);
  return true;
}

void CPhototaggerDlg::OnGeotag(wxCommandEvent&) {
  Geotag();
}

// Every check that can refuse comes before the question: a refused run deletes nothing.
void CPhototaggerDlg::Geotag() {
  if (GeotagRunning()) return;
  if (session_.WorkingFolder().empty()) return Say("Please select working path.");
  // Read before the geotag folder is emptied: a text that is no offset changes nothing.
  const std::optional<double> heightOffset = HeightOffset();
  if (!heightOffset) return;
  const std::string& working = session_.WorkingFolder();
  if (auto problem = WorkingFolderWriteProblem(working, working)) return Say(*problem);
  if (!pictures_.empty() && !GeotagAccepted()) return;
  const std::string geotag = session_.GeotagFolder();
  if (!GeotagFolderReady(geotag)) return;
  if (pictures_.empty()) {
    if (!session_.WriteMarksOnlyTable(marks_, *heightOffset))
      return Say(PpkTableFailureText(working));
    return Say("No Picture. Please check the result in ppk.txt in " + geotag);
  }

  // The pairs are fixed here: ticks changed during the run cannot move a position to another
  // picture.
  GeotagJob job;
  job.workingFolder = session_.WorkingFolder();
  job.toolPath = toolPath_;
  job.heightOffset = *heightOffset;
  job.replaceCaptureTime = replaceCaptureTime_->GetValue();
  job.tickedPictures = lastCheck_.tickedPictures;
  const std::vector<PictureItem> pictures = TickedPictures();
  const std::vector<MarkRow> marks = TickedMarks();
  for (std::size_t k = 0; k < marks.size() && k < pictures.size(); ++k)
    job.pairs.push_back({pictures[k].FileName, marks[k]});

  result_->SetWorkingFolder(session_.WorkingFolder());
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
  if (auto problem = session_.ViewPlotProblem()) return Say(*problem);
  // The trajectory map needs no plotter: without one it opens all the same, once that is said.
  const std::string plotter = session_.FindPlotter();
  if (plotter.empty())
    Say("rtkplot not found!");
  else if (!platform::StartDetached({plotter, session_.TrackPath()}))
    Say("Failed to start rtkplot");
  CTrajectroyDialog trajectory(this, session_.ResultsPath(), session_.ProgramFolder(),
                               mapChina_->GetValue());
  platform::RunModal(trajectory);
}

void CPhototaggerDlg::OnMapChoice(bool chinaMap) {
  map_->Navigate(MapPagePath(session_.ProgramFolder(), chinaMap));
}

void CPhototaggerDlg::ShowTaggedPosition(const GeotagResultRow* tagged) {
  if (!map_->Loaded()) return;
  if (!tagged) {
    map_->Page().CallScriptFunction("clearDot");
    return;
  }
  // A copy whose values read back as none is not shown at 0 degrees: the value is named.
  const std::optional<double> latitude = HemisphereDegrees(tagged->latitude, 'S');
  const std::optional<double> longitude = HemisphereDegrees(tagged->longitude, 'W');
  const std::optional<double> altitude = PlainNumber(tagged->altitude);
  const struct {
    bool read;
    const char* name;
    const std::string& text;
  } values[] = {{latitude.has_value(), "latitude", tagged->latitude},
                {longitude.has_value(), "longitude", tagged->longitude},
                {altitude.has_value(), "altitude", tagged->altitude}};
  for (const auto& value : values)
    if (!value.read) {
      map_->Page().CallScriptFunction("clearDot");
      return Say(platform::Format("The tagged picture's %s cannot be read: %s", value.name,
                                  value.text.c_str()));
    }
  if (*latitude == 0 && *longitude == 0 && *altitude == 0) return Say("No GPS INFO");
  double mapLatitude = 0, mapLongitude = 0;
  WgsToGcj02(*latitude, *longitude, mapLatitude, mapLongitude);
  map_->Page().CallScriptFunction(
      "showpic", {platform::Format("%.12f", mapLongitude), platform::Format("%.12f", mapLatitude)});
}

void CPhototaggerDlg::OnPictureSelected(wxListEvent& event) {
  ShowPictureTags(static_cast<int>(event.GetIndex()));
}

// A value's text is set, then the dialog laid out again, so the text is never cut.
void CPhototaggerDlg::ShowValue(wxStaticText* value, const std::string& text) {
  value->SetLabel(wxString::FromUTF8(text));
}

// A new folder shows none of the previous folder's pictures.
void CPhototaggerDlg::ClearPictureTags() {
  ShowValue(pictureNumber_, "");
  ShowValue(picturePath_, "...");
  for (wxStaticText* value :
       {original_[0], original_[1], original_[2], tagged_[0], tagged_[1], tagged_[2], gpsVersion_})
    ShowValue(value, "...");
  Layout();
  preview_->Refresh();
}

void CPhototaggerDlg::ShowPictureTags(int row) {
  if (row < 0 || row >= static_cast<int>(pictures_.size())) return;
  const std::string name = pictures_[row].FileName;
  const std::string path = platform::JoinPath(session_.WorkingFolder(), name);
  ShowValue(pictureNumber_, platform::Format("PIC%d", row + 1));
  ShowValue(picturePath_, path);
  GeotagResultRow original;
  if (ReadBackTags(path, original)) {
    ShowValue(original_[0], original.latitude);
    ShowValue(original_[1], original.longitude);
    ShowValue(original_[2], original.altitude);
  } else if (const auto tag = tags_.find(name); tag != tags_.end()) {
    ShowValue(gpsVersion_, tag->second.gpsVersion);
    ShowValue(original_[0], tag->second.latitude);
    ShowValue(original_[1], tag->second.longitude);
    ShowValue(original_[2], tag->second.altitude);
  }
  GeotagResultRow tagged;
  const bool read = ReadBackTags(platform::JoinPath(session_.GeotagFolder(), name), tagged);
  ShowValue(tagged_[0], read ? tagged.latitude : "Not JPG/No Tag");
  ShowValue(tagged_[1], read ? tagged.longitude : "Not JPG/No Tag");
  ShowValue(tagged_[2], read ? tagged.altitude : "Not JPG/No Tag");
  Layout();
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
