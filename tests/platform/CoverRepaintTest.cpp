// What a window over the program's windows covered is drawn again when it goes: a dialog closed
// by a click asks it of the controls it lay over; the toolkit's own boxes and pickers, which tell
// nothing when they close, have every window drawn again once they are gone.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "platform/CoverRepaint.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"

namespace {

// Stands for the map: counts the redraws asked of it.
class Watched : public wxPanel {
 public:
  Watched(wxWindow* parent, const wxPoint& at, const wxSize& size)
      : wxPanel(parent, wxID_ANY, at, size) {}
  void Refresh(bool erase = true, const wxRect* rect = nullptr) override {
    ++asked;
    wxPanel::Refresh(erase, rect);
  }
  int asked = 0;
};

class CoverRepaintTest : public ::testing::Test {
 protected:
  CoverRepaintTest() : frame(new wxFrame(nullptr, wxID_ANY, "Maps", wxPoint(0, 0))) {
    frame->SetClientSize(frame->FromDIP(wxSize(600, 300)));
    const wxSize half(frame->GetClientSize().GetWidth() / 2, frame->GetClientSize().GetHeight());
    left = new Watched(frame, wxPoint(0, 0), half);
    right = new Watched(frame, wxPoint(half.GetWidth(), 0), half);
    frame->Show();
  }
  ~CoverRepaintTest() override { frame->Destroy(); }

  platform::CoverRepaint repaint;
  wxFrame* frame;
  Watched* left;
  Watched* right;
};

}  // namespace

TEST_F(CoverRepaintTest, ADialogClosedByAClickRedrawsTheMapItLayOver) {
  ASSERT_TRUE(RealInput::Shown(*frame));
  auto* dialog = new wxDialog(frame, wxID_ANY, "Over the map");
  auto* cancel = new wxButton(dialog, wxID_CANCEL, "Cancel", wxPoint(10, 10));
  dialog->SetClientSize(cancel->GetSize() + wxSize(20, 20));
  dialog->Move(left->GetScreenPosition() + wxPoint(10, 10));
  dialog->Show();
  ASSERT_TRUE(RealInput::Shown(*cancel));
  ASSERT_TRUE(left->GetScreenRect().Contains(dialog->GetScreenRect()));
  const int leftBefore = left->asked;
  RealInput input;
  ASSERT_TRUE(input.Click(cancel));
  ASSERT_TRUE(Pump([&] { return !dialog->IsShown(); }));
  EXPECT_GT(left->asked, leftBefore);
  dialog->Destroy();
}

TEST_F(CoverRepaintTest, AClosedBoxOrPickerHasEveryWindowRedrawnOnceItIsGone) {
  ASSERT_TRUE(RealInput::Shown(*frame));
  auto* other = new wxFrame(nullptr, wxID_ANY, "Trajectory");
  auto* map = new Watched(other, wxPoint(0, 0), wxSize(100, 100));
  other->Show();
  ASSERT_TRUE(RealInput::Shown(*map));
  const int before[] = {left->asked, right->asked, map->asked};
  platform::RepaintOnceClosed();
  // Not while the box may still be on the screen: on the loop's next turn.
  EXPECT_EQ(left->asked, before[0]);
  EXPECT_TRUE(Pump([&] {
    return left->asked > before[0] && right->asked > before[1] && map->asked > before[2];
  }));
  other->Destroy();
}
