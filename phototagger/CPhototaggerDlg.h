#pragma once
// The main dialog: the working folder with its pictures, the base and rover recordings, the
// typed base position, RUN (the post-processing chain), Geotag (pairing and tagging) and the
// track plot. The work itself is the window-free code's; this dialog binds controls to it.

#include <wx/dialog.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "phototagger/ExiftoolScan.h"
#include "phototagger/GeotagPlan.h"
#include "phototagger/GeotagRun.h"
#include "phototagger/ListFile.h"
#include "phototagger/PhototaggerSession.h"
#include "phototagger/PictureListing.h"
#include "phototagger/PpkResults.h"
#include "platform/CoverRepaint.h"
#include "platform/MessageBridge.h"

class CGEOTaggedList;
class CStaticPicture;
class CWeb;
class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

class CPhototaggerDlg : public wxDialog {
 public:
  enum ControlId {
    IDD = 102,
    ID_ABOUT = 16,
    IDC_PICTURES = 999,
    IDC_WORK_DIR = 1001,
    IDC_SELECT_WORK_DIR = 1003,
    IDC_PREVIEW = 1007,
    IDC_GPS_VERSION = 1008,
    IDC_ORIGINAL_LAT = 1009,
    IDC_ORIGINAL_LON = 1010,
    IDC_ORIGINAL_ALT = 1011,
    IDC_BASE_FILE = 1012,
    IDC_SELECT_BASE = 1013,
    IDC_PICTURE_PATH = 1014,
    IDC_MARKS = 1015,
    IDC_ROVER_FILE = 1016,
    IDC_SELECT_ROVER = 1017,
    IDC_RUN = 1018,
    IDC_PICTURE_NUMBER = 1022,
    IDC_RTK_OPTION = 1025,
    IDC_TAGGED_LAT = 1028,
    IDC_TAGGED_LON = 1030,
    IDC_REPLACE_CAPTURE_TIME = 1032,
    IDC_TAGGED_ALT = 1035,
    IDC_GEOTAG = 1037,
    IDC_HEIGHT_OFFSET = 1041,
    IDC_VIEW_PLOT = 1042,
    IDC_USE_BASE_POSITION = 1043,
    IDC_BASE_LAT = 1044,
    IDC_BASE_LON = 1045,
    IDC_BASE_HEIGHT = 1046,
    IDC_FORM_DEG = 1047,
    IDC_FORM_DMM = 1048,
    IDC_FORM_DMS = 1050,
    IDC_MAP = 1019,
    IDC_MAP_STANDARD = 1051,
    IDC_MAP_CHINA = 1052,
  };

  // programFolder: where the suite's programs and the picture tool are looked for.
  CPhototaggerDlg(wxWindow* parent, std::string programFolder);
  ~CPhototaggerDlg() override;

  CGEOTaggedList* ResultDialog() const { return result_; }
  bool GeotagRunning() const { return geotagWorker_.joinable(); }
  const std::string& WorkingFolder() const { return session_.WorkingFolder(); }
  const PhototaggerSession& Session() const { return session_; }
  CWeb* Map() const { return map_; }

 private:
  // The dialog's parts, made in the order the keyboard moves through them.
  void AddRecordingRows(wxSizer* sizer);
  int AddLists(wxSizer* sizer);
  wxSizer* MakePictureInfo();
  wxSizer* MakeCommandButtons();
  wxSizer* MakeMapColumn();
  void FitToScreen(wxSizer& sizer, int widthForWholeNames);
  void ShowMapPage();
  void BindCommands();

  void OnSelectWorkDir(wxCommandEvent& event);
  void OnSelectBase(wxCommandEvent& event);
  void OnSelectRover(wxCommandEvent& event);
  std::string PickRecording(const std::string& title, const std::string& typed,
                            const char* wildcard, const std::vector<std::string>& fallbacks);
  void OnRun(wxCommandEvent& event);
  void OnGeotag(wxCommandEvent& event);
  void OnViewPlot(wxCommandEvent& event);
  void OnRtkOption(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnPictureSelected(wxListEvent& event);
  void FollowScrolledList();
  void FitNameColumn();
  void FitMarkListWidth();
  void OnPictureListMotion(wxMouseEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnMapChoice(bool chinaMap);
  void ShowTaggedPosition(const GeotagResultRow* tagged);

  void ScanPictures(const std::string& folder);
  int LoadPpkResults(const std::string& path);
  void AddMarkRow(const MarkRow& mark);
  TypedBasePosition TypedPosition() const;
  // The typed offset, or nullopt after saying why the text is none.
  std::optional<double> HeightOffset();
  void ShowValue(wxStaticText* value, const std::string& text);
  void ClearPictureTags();
  bool GeotagAccepted();
  bool GeotagFolderReady(const std::string& geotag);
  void Geotag();
  void ViewPlot();
  void ShowPictureTags(int row);
  void SetRunning(bool running);
  void Say(const std::string& text);
  static std::string Text(const wxTextCtrl* edit);

  std::vector<PictureItem> TickedPictures() const;
  std::vector<MarkRow> TickedMarks() const;

  PhototaggerSession session_;
  std::string lastFolder_;  // where the last pick was made
  std::string toolPath_;
  std::vector<PictureItem> pictures_;  // the rows of the picture list, in order
  std::vector<MarkRow> marks_;         // the rows of the mark list
  PictureTagMap tags_;
  GeotagCheck lastCheck_;

  wxTextCtrl* workDirEdit_ = nullptr;
  wxTextCtrl* baseEdit_ = nullptr;
  wxTextCtrl* roverEdit_ = nullptr;
  wxCheckBox* useBasePosition_ = nullptr;
  wxRadioButton* formDegrees_ = nullptr;
  wxRadioButton* formMinutes_ = nullptr;
  wxTextCtrl* baseLatitude_ = nullptr;
  wxTextCtrl* baseLongitude_ = nullptr;
  wxTextCtrl* baseHeight_ = nullptr;
  wxTextCtrl* heightOffset_ = nullptr;
  wxCheckBox* replaceCaptureTime_ = nullptr;
  wxRadioButton* mapChina_ = nullptr;
  wxStaticText* pictureNumber_ = nullptr;
  wxStaticText* picturePath_ = nullptr;
  wxStaticText* gpsVersion_ = nullptr;
  wxStaticText* original_[3] = {};  // latitude, longitude, altitude
  wxStaticText* tagged_[3] = {};
  wxListCtrl* pictureList_ = nullptr;
  wxListCtrl* markList_ = nullptr;
  // The top rows last seen, so a scroll of one list is told from the other's follow.
  long pictureTop_ = 0;
  int longestName_ = 0;     // the width the picture names want, before FitNameColumn shortens them
  int wholeName_ = 0;       // the width of a name of 30 characters
  int timeWidths_[3] = {};  // what the creation, modification and capture times want
  long markTop_ = 0;
  CWeb* map_ = nullptr;
  CStaticPicture* preview_ = nullptr;
  CGEOTaggedList* result_ = nullptr;
  std::atomic<int> abort_{0};
  std::thread geotagWorker_;
  platform::MessageBridge bridge_;
  // The map, and the trajectory's, drawn again when a box or picker over them closes.
  platform::CoverRepaint coverRepaint_;
};
