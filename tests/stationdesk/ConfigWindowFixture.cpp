/*
 * Sets up the program's session and main frame against a simulated receiver; a test that needs the
 * link runs StartReceiver, OpenFrame and the session's StartDataThread before ConnectSerial.
 */
#include "tests/stationdesk/ConfigWindowFixture.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/Paths.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/LinkMessages.h"
#include "stationdesk/core/ReceiverState.h"
#include "tests/common/PumpEvents.h"

ConfigWindowFixture::ConfigWindowFixture() {
  ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
}

ConfigWindowFixture::~ConfigWindowFixture() {
  // The frame holds a reference to the session, so it goes first; it is null when OpenFrame never
  // ran.
  if (frame) CloseAndDelete(*frame);
  session.reset();
}

void ConfigWindowFixture::StartReceiver(std::shared_ptr<simulator::CommandHandler> handler) {
  ASSERT_TRUE(sim.Start());
  sim.SetPacing(false);
  sim.AddHandler(std::move(handler));
}

void ConfigWindowFixture::OpenFrame(const std::string& builtInModel) {
  session = std::make_unique<StationdeskSession>(platform::SettingsFilePath(), ZELMOR_BIN_DIR,
                                                 platform::DataFolder());
  if (!builtInModel.empty()) session->builtInModel = builtInModel;
  frame = new CMainFrame(*session);
}

void ConfigWindowFixture::ConnectSerial(const std::function<bool()>& ready) {
  session->links.serial->SetPort(sim.SlavePath(), 115200);
  session->links.serialConnectRequest.Set();
  ASSERT_TRUE(Pump([&] { return session->links.SerialLinkOpen() && ready(); }));
}

bool ConfigWindowFixture::FeedFixesUntil(const std::function<bool()>& done) {
  std::atomic<bool> fed{false};
  std::thread feeder([&] {
    for (int i = 0; i < 110; ++i) {
      // Half a metre as degrees of latitude, about 0.0000045; the sign alternates, so an even
      // count of fixes averages to the centre.
      double offset = (i % 2 ? 0.5 : -0.5) / 111320;
      MapTrackData fix;
      fix.latitude = 22.5 + offset;
      fix.longitude = 113.25 - offset;
      fix.height = 50 + (i % 2 ? 0.5 : -0.5);
      fix.undulation = -5;
      LinkMessage message = MakeLinkMessage(LinkTarget::MapView, WM_POSITION_UPDATE);
      message.payload = MakePayload(fix);
      session->sink.Post(std::move(message));
    }
    fed = true;
  });
  // Pumps here while the feeder posts; done() is not asked until all 110 are posted.
  const bool reached = Pump([&] { return fed && done(); });
  // Joined even when the wait fails, because the thread uses this call's locals.
  feeder.join();
  return reached;
}
