#include "phototagger/CTrajectroyDialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>

#include <chrono>
#include <fstream>

#include "phototagger/CWeb.h"
#include "phototagger/TrajectoryCalls.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/TextFormat.h"
#include "stationdesk/views/ChinaRegion.h"
#include "stationdesk/views/MapOffsets.h"

namespace {

enum BridgeMessage : uint32_t {
  kTrajectoryPoint = 0x465,
  kProgress = 2,
  kMessage = 3,
  kClose = 4,
  kEnded = 5
};
constexpr int kProgressRange = 10000;
// The page centres the map on the first point before the track is drawn.
constexpr auto kCentringPause = std::chrono::milliseconds(1000);

}  // namespace

CTrajectroyDialog::CTrajectroyDialog(wxWindow* parent, std::string ppkPath,
                                     std::string programFolder, bool chinaMap)
    : wxDialog(parent, IDD, "Trajectory", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      ppkPath_(std::move(ppkPath)),
      programFolder_(std::move(programFolder)),
      chinaMap_(chinaMap),
      bridge_(*this) {
  map_ = new CWeb(this, IDC_MAP, wxSize(760, 520));
  progress_ = new wxGauge(this, IDC_PROGRESS, kProgressRange);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(map_, 1, wxEXPAND | wxALL, 6);
  sizer->Add(progress_, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
  sizer->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(sizer);

  map_->Page().SetFailureHandler([this](const std::string&) { Fail(); });
  map_->SetLoadedHandler([this] { StartWorker(); });
  bridge_.Register(kTrajectoryPoint, [this](platform::Message& message) -> intptr_t {
    auto* call = platform::PayloadValue<TrajectoryCall>(message.payload.get());
    if (!call || call->function < 0 || call->function > 3) return 0;
    if (!map_->Page().CallScriptFunction(
            kTrajectoryFunctions[call->function], call->arguments,
            [this](bool ok, const std::string&) { callsMade_ += ok ? 1 : 0; }))
      Fail();
    return 0;
  });
  bridge_.Register(kProgress, [this](platform::Message& message) -> intptr_t {
    progress_->SetValue(static_cast<int>(message.wParam));
    return 0;
  });
  bridge_.Register(kMessage, [this](platform::Message& message) -> intptr_t {
    if (auto* text = platform::PayloadValue<std::string>(message.payload.get()))
      platform::MessageBox(this, *text, "", platform::MB_OK);
    return 0;
  });
  bridge_.Register(kClose, [this](platform::Message&) -> intptr_t {
    platform::EndDialog(*this, wxID_OK);
    return 0;
  });
  bridge_.Register(kEnded, [this](platform::Message&) -> intptr_t {
    if (worker_.joinable()) worker_.join();
    return 0;
  });
  Bind(wxEVT_INIT_DIALOG, &CTrajectroyDialog::OnInitDialog, this);
  Bind(wxEVT_BUTTON, &CTrajectroyDialog::OnCancel, this, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, &CTrajectroyDialog::OnCloseWindow, this);
}

CTrajectroyDialog::~CTrajectroyDialog() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

void CTrajectroyDialog::OnInitDialog(wxInitDialogEvent&) {
  map_->Navigate(MapPagePath(programFolder_, chinaMap_));
}

void CTrajectroyDialog::StartWorker() {
  if (worker_.joinable() || workerEnded_) return;
  worker_ = std::thread(&CTrajectroyDialog::TrajectoryWorker, this);
}

void CTrajectroyDialog::Fail() {
  if (cancel_.exchange(true)) return;
  platform::MessageBox(this, "Check network and try again.", "", platform::MB_OK);
}

void CTrajectroyDialog::RequestClose() {
  cancel_ = true;
  // A running worker closes the dialog itself once it sees the flag.
  if (!worker_.joinable() || workerEnded_) platform::EndDialog(*this, wxID_CANCEL);
}

void CTrajectroyDialog::OnCancel(wxCommandEvent&) {
  RequestClose();
}

void CTrajectroyDialog::OnCloseWindow(wxCloseEvent& event) {
  if (event.CanVeto()) event.Veto();
  RequestClose();
}

void CTrajectroyDialog::TrajectoryWorker() {
  const platform::MessageBridge::Target& target = bridge_.GetTarget();
  std::ifstream file(ppkPath_, std::ios::binary);
  if (!file.is_open()) {
    target.Post(kMessage, 0,
                platform::MakePayload<std::string>(
                    platform::Format("Failed to open the ppk file(%s)", ppkPath_.c_str())));
  } else {
    const MapDatum datum = [](double lat, double lon, double& outLat, double& outLon) {
      WgsToGcj02(lat, lon, outLat, outLon);
    };
    SendTrajectory(
        file, datum, cancel_,
        [&](const TrajectoryCall& call) {
          if (!target.Send(kTrajectoryPoint, 0, platform::MakePayload<TrajectoryCall>(call), -1))
            return false;
          if (call.function == 0) {
            const auto end = std::chrono::steady_clock::now() + kCentringPause;
            while (!cancel_ && std::chrono::steady_clock::now() < end)
              std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          return !cancel_;
        },
        [&](TrajectoryProgress progress) {
          const long value = progress.length > 0
                                 ? static_cast<long>(static_cast<double>(progress.position) /
                                                     progress.length * kProgressRange)
                                 : 0;
          target.Post(kProgress,
                      static_cast<uintptr_t>(std::clamp<long>(value, 0, kProgressRange)));
        });
    if (!cancel_) target.Post(kProgress, kProgressRange);
  }
  workerEnded_ = true;
  if (cancel_) target.Post(kClose);
  target.Post(kEnded);
}
