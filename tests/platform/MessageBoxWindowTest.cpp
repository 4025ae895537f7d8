// The program's message box as the user sees it: its title bar has room for the whole caption
// however short the text, and a key press answers it.

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <optional>

#include "platform/MessageBox.h"
#include "tests/common/RealInput.h"

namespace {

wxDialog* ShownDialogTitled(const wxString& title) {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<wxDialog*>(window);
    if (dialog && dialog->IsShownOnScreen() && dialog->GetTitle() == title) return dialog;
  }
  return nullptr;
}

int BoldTextWidth(wxWindow& window, const wxString& text) {
  wxFont bold = window.GetFont();
  bold.MakeBold();
  int width = 0;
  window.GetTextExtent(text, &width, nullptr, nullptr, nullptr, &bold);
  return width;
}

TEST(MessageBoxWindow, AShortTextLeavesRoomForTheWholeCaptionAndEscapeAnswersIt) {
  struct Case {
    const char* text;
    const char* caption;
    unsigned type;
    int answer;
  };
  const Case cases[] = {
      {"Update Succeed!", "Flashloader", platform::MB_OK, platform::IDOK},
      {"OK?", "A caption far longer than the question it asks",
       platform::MB_YESNO | platform::MB_ICONQUESTION, platform::IDNO},
  };
  for (const Case& c : cases) {
    std::optional<int> width;
    int captionWidth = 0;
    bool escaped = false;
    const auto start = std::chrono::steady_clock::now();
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      wxDialog* box = ShownDialogTitled(c.caption);
      // A key reaches the box only once it has the keyboard (a window manager may map it first).
      if (box && !escaped && box->IsActive() && RealInput::HasFocus(box)) {
        width = box->GetSize().x;
        captionWidth = BoldTextWidth(*box, c.caption);
        escaped = RealInput().Key(WXK_ESCAPE);
      } else if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
        if (box) box->EndModal(wxID_CANCEL);
      }
    });
    watch.Start(20);
    const int answer = platform::MessageBox(nullptr, c.text, c.caption, c.type);
    watch.Stop();
    ASSERT_TRUE(width.has_value()) << c.caption;
    EXPECT_TRUE(escaped) << c.caption;
    EXPECT_EQ(answer, c.answer) << c.caption;
    // Besides the title, the title bar holds its buttons.
    EXPECT_GE(*width, captionWidth + 60) << c.caption;
  }
}

}  // namespace
