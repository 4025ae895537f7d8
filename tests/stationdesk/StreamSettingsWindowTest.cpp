// The stream settings dialogs: what they offer per kind, the detail texts their option dialogs
// write and read back, their refusals and the hosts they remember.

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "platform/DialogScript.h"
#include "platform/Profile.h"
#include "stationdesk/config/CConnectionSettings.h"
#include "stationdesk/config/CNtripClientOptions.h"
#include "stationdesk/config/CSerialOptions.h"
#include "stationdesk/config/CTCPClientOptions.h"
#include "stationdesk/config/CTCPSOPDialog.h"
#include "stationdesk/config/StreamDetailText.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WindowControls.h"

namespace {

// The same numeric id may belong to a combo box or a plain text field, and wxComboBox does not
// derive from wxTextCtrl, so the cast tries the combo first. A missing control also fails the cast
// and goes on to the Control helper.
void SetText(wxWindow& window, int id, const char* text) {
  wxWindow* control = window.FindWindow(id);
  if (auto* box = dynamic_cast<wxComboBox*>(control))
    box->SetValue(text);
  else
    Control<wxTextCtrl>(window, id)->SetValue(text);
}

// Reads back through the same choice as SetText, so a test need not know which kind of field sits
// behind an id.
std::string Text(wxWindow& window, int id) {
  wxWindow* control = window.FindWindow(id);
  if (auto* box = dynamic_cast<wxComboBox*>(control)) return box->GetValue().utf8_string();
  return Value(window, id);
}

// GoogleTest builds a new fixture for each test, so remembered hosts and recorded message boxes do
// not carry over from one test to the next. Within one test they do accumulate.
class StreamSettingsTest : public ::testing::Test {
 protected:
  // Gathers the texts of the boxes recorded so far, in order. Comparing the whole list also proves
  // that no other box appeared; back() looks at the latest one only and needs at least one to
  // exist.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : dialogs.Boxes()) texts.push_back(box.text);
    return texts;
  }

  TempFolder temp;
  // Must stay declared after temp, because members are initialised in declaration order and this
  // path is built from the folder.
  std::string ini = temp / "zelmor.ini";
  platform::DialogScript dialogs;
};

TEST_F(StreamSettingsTest, KindsOfferTheirTypesAndCodes) {
  CConnectionSettings input(nullptr, KindBaseInput, StreamNone, 0, "", ini);
  input.InitDialog();
  EXPECT_EQ(input.GetTitle(), "Base Input Connection Settings");
  auto* types = Control<wxChoice>(input, 1028);
  EXPECT_EQ(types->GetCount(), 4u);
  EXPECT_EQ(types->GetSelection(), 0);
  // With no stream type chosen there is nothing to configure, so the "..." button that opens the
  // option dialog is disabled.
  EXPECT_FALSE(input.FindWindow(1037)->IsEnabled());
  EXPECT_EQ(Control<wxChoice>(input, 1029)->GetSelection(), wxNOT_FOUND);
  // "---" with no format is accepted as no stream.
  input.OnOK();
  EXPECT_TRUE(dialogs.Boxes().empty());
  EXPECT_EQ(input.GetReturnCode(), wxID_OK);
  EXPECT_EQ(input.Type(), StreamNone);

  // A solution stream served on a port: the type and format it was opened with stay chosen;
  // changing the type empties the detail until "..." writes a new one.
  CConnectionSettings solution(nullptr, KindSolutionOutput, StreamTcpServer, FormatNmea, ":5000",
                               ini);
  solution.InitDialog();
  EXPECT_EQ(solution.GetTitle(), "Solution Connection Settings");
  EXPECT_EQ(Control<wxChoice>(solution, 1028)->GetSelection(), 1);
  EXPECT_EQ(Control<wxChoice>(solution, 1029)->GetStringSelection(), "nmea");
  // The selection itself does not move here; the event alone makes the dialog drop ":5000".
  Fire(solution, wxEVT_CHOICE, 1028);
  EXPECT_EQ(solution.Detail(), "");
  solution.OnOK();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"No detail data!"}));
  std::string shown;
  // Has to be registered before the button is fired, since the option dialog opens and closes
  // inside that Fire call. The callback enters port 6000 and presses OK, which comes back as the
  // detail ":6000".
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& options) {
    shown = options.GetTitle().utf8_string();
    SetText(options, 1038, "6000");
    Fire(options, wxEVT_BUTTON, wxID_OK);
  });
  Fire(solution, wxEVT_BUTTON, 1037);
  EXPECT_EQ(shown, "TCP Server Options");
  EXPECT_EQ(solution.Detail(), ":6000");
  solution.OnOK();
  EXPECT_EQ(solution.Type(), StreamTcpServer);
  EXPECT_EQ(solution.Format(), FormatNmea);

  // A serial base output with its format cleared is refused.
  CConnectionSettings output(nullptr, KindBaseOutput, StreamSerial, FormatRtcm3, "ttyS6:9600", ini);
  output.InitDialog();
  // SetSelection sends no event in wxWidgets, so the type and "ttyS6:9600" stay as they were and
  // the format is the only thing left to refuse.
  Control<wxChoice>(output, 1029)->SetSelection(wxNOT_FOUND);
  output.OnOK();
  EXPECT_EQ(BoxTexts().back(), "Invalid Format");
}

TEST_F(StreamSettingsTest, SerialOptionsReadTheirRate) {
  CSerialOptions known(nullptr, "ttyS6:57600");
  known.InitDialog();
  EXPECT_EQ(Control<wxChoice>(known, 1031)->GetStringSelection(), "57600");
  // The list shows a COM label while the detail keeps the device name: ttyS6 appears as COM2 and
  // is written back as ttyS6.
  EXPECT_EQ(Control<wxChoice>(known, 1030)->GetStringSelection(), "COM2");
  Control<wxChoice>(known, 1031)->SetStringSelection("115200");
  known.OnOK();
  EXPECT_EQ(known.Detail(), "ttyS6:115200");

  CSerialOptions unknown(nullptr, "ttyS6:1234");
  unknown.InitDialog();
  EXPECT_EQ(Control<wxChoice>(unknown, 1031)->GetSelection(), wxNOT_FOUND);
  // Left as the receiver's own rate showed it, which the list has no entry for, it is kept.
  unknown.OnOK();
  EXPECT_EQ(unknown.Detail(), "ttyS6:1234");
  Control<wxChoice>(unknown, 1030)->SetSelection(wxNOT_FOUND);
  unknown.OnOK();
  // With an empty text no port is chosen, so a rate alone is not enough.
  CSerialOptions empty(nullptr, "");
  empty.InitDialog();
  Control<wxChoice>(empty, 1031)->SetSelection(3);
  empty.OnOK();
  // Two boxes for the last three OnOK calls: the untouched 1234 passes silently, while the cleared
  // port and the empty text are each refused. A missing port gives the same message as a missing
  // rate.
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Please select the Bitrate!", "Please select the Bitrate!"}));
  EXPECT_EQ(empty.Detail(), "");
}

TEST_F(StreamSettingsTest, TcpOptionsRememberTheirHost) {
  // Written before the dialog exists, so that its host list has an entry to load.
  platform::WritePrivateProfileString("TCP CLIENT OPTIONS", "HOST", "caster.example", ini);
  CTCPClientOptions client(nullptr, "10.0.0.1:9000", ini);
  client.InitDialog();
  EXPECT_EQ(Text(client, 1039), "10.0.0.1");
  EXPECT_EQ(Text(client, 1040), "9000");
  auto* box = Control<wxComboBox>(client, 1039);
  // The host from the detail fills the text field but is not added to the list. ASSERT stops the
  // test here because GetString(0) needs an entry.
  ASSERT_EQ(box->GetCount(), 1u);
  EXPECT_EQ(box->GetString(0), "caster.example");
  SetText(client, 1039, "10.0.0.2");
  SetText(client, 1040, "");
  client.OnOK();
  SetText(client, 1040, "9001");
  client.OnOK();
  // A single box shows that the empty port was refused and the second OnOK, with 9001, went
  // through.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Please input port number!"}));
  EXPECT_EQ(client.Detail(), "10.0.0.2:9001");
  EXPECT_EQ(platform::GetPrivateProfileString("TCP CLIENT OPTIONS", "HOST", "", 260, ini),
            "10.0.0.2");

  CTCPSOPDialog server(nullptr, ":5000");
  server.InitDialog();
  EXPECT_EQ(Text(server, 1038), "5000");
}

TEST_F(StreamSettingsTest, NtripOptionsHideThePasswordAndKeepTheAccountOutOfTheFile) {
  CNtripClientOptions ntrip(nullptr, "u:p@h:2101/M", ini);
  ntrip.InitDialog();
  EXPECT_TRUE(ntrip.FindWindow(2038)->HasFlag(wxTE_PASSWORD));
  // Joining the five fields checks in one comparison how "u:p@h:2101/M" is split into user,
  // password, host, port and mount point.
  EXPECT_EQ(Text(ntrip, 2037) + "|" + Text(ntrip, 2038) + "|" + Text(ntrip, 1033) + "|" +
                Text(ntrip, 1035) + "|" + Text(ntrip, 1036),
            "u|p|h|2101|M");
  // A divider in the password would split the text apart on the receiver: refused, not sent.
  SetText(ntrip, 2038, "se:cret");
  ntrip.OnOK();
  EXPECT_EQ(
      BoxTexts(),
      (std::vector<std::string>{"The User-ID and the passwd must not hold ':', '@' or '/'."}));
  // A refused OnOK leaves the earlier detail untouched.
  EXPECT_EQ(ntrip.Detail(), "u:p@h:2101/M");
  SetText(ntrip, 2038, "secret");
  SetText(ntrip, 1036, "MOUNT2");
  ntrip.OnOK();
  EXPECT_EQ(ntrip.Detail(), "u:secret@h:2101/MOUNT2");
  EXPECT_EQ(ntrip.GetReturnCode(), wxID_OK);
  EXPECT_EQ(platform::GetPrivateProfileString("NTRIP CLIENT OPTIONS", "HOST", "", 260, ini), "h");
  EXPECT_EQ(platform::GetPrivateProfileString("NTRIP CLIENT OPTIONS", "MOUNT", "", 260, ini),
            "MOUNT2");
  // Searches the whole file rather than one key, so the password would be found under any section.
  EXPECT_EQ(temp.Read("zelmor.ini").find("secret"), std::string::npos);

  CNtripClientOptions again(nullptr, "", ini);
  again.InitDialog();
  EXPECT_EQ(Control<wxComboBox>(again, 1036)->GetString(0), "MOUNT2");
  again.OnOK();
  // Host "h" was saved by the first dialog, yet this one is still refused: a remembered host is
  // not filled in when the detail is empty.
  EXPECT_EQ(BoxTexts().back(), "Please input caster host!");
}

}  // namespace
