#include "platform/MessageBox.h"

#include "platform/CoverRepaint.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/thread.h>

// Needs the message-dialog base above.
#include <wx/generic/msgdlgg.h>

#include <future>
#include <mutex>

namespace platform {
namespace {

// The test seam: set only by tests, read by every caller.
std::mutex handlerMutex;
MessageBoxHandler installedHandler;

struct ButtonStyle {
  unsigned type;
  long style;
};

constexpr ButtonStyle kButtons[] = {
    {MB_OK, wxOK},
    {MB_OKCANCEL, wxOK | wxCANCEL},
    {MB_YESNOCANCEL, wxYES_NO | wxCANCEL},
    {MB_YESNO, wxYES_NO},
};

constexpr ButtonStyle kIcons[] = {
    {MB_ICONERROR, wxICON_ERROR},
    {MB_ICONQUESTION, wxICON_QUESTION},
    {MB_ICONWARNING, wxICON_WARNING},
    {MB_ICONINFORMATION, wxICON_INFORMATION},
};

long StyleOf(unsigned type) {
  long style = wxOK;
  for (const ButtonStyle& entry : kButtons) {
    if ((type & 0xF) == entry.type) style = entry.style;
  }
  long icon = 0;  // the generic box takes no flag, not wxICON_NONE, for no icon
  for (const ButtonStyle& entry : kIcons) {
    if ((type & 0xF0) == entry.type) icon = entry.style;
  }
  if (type & MB_DEFBUTTON2) style |= (style & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
  return style | icon | wxCENTRE;
}

int AnswerOf(int wxAnswer) {
  switch (wxAnswer) {
    case wxID_YES:
      return IDYES;
    case wxID_NO:
      return IDNO;
    case wxID_CANCEL:
      return IDCANCEL;
    default:
      return IDOK;
  }
}

// Room the window manager's title bar takes besides the title: its buttons and margins.
constexpr int kTitleBarButtonsDip = 120;

// The toolkit's own box is as wide as its text, and the window manager cuts a longer title
// ("Flas… ader"): this one is at least as wide as its whole caption in the title's bold face.
class CaptionWideMessageDialog : public wxGenericMessageDialog {
 public:
  CaptionWideMessageDialog(wxWindow* owner, const wxString& text, const wxString& caption,
                           long style)
      : wxGenericMessageDialog(owner, text, caption, style) {
    // Escape on a question without Cancel answers No, never Yes.
    if ((style & wxYES_NO) && !(style & wxCANCEL)) SetEscapeId(wxID_NO);
  }

 protected:
  void AddMessageDialogDetails(wxSizer* sizer) override {
    sizer->Add(WidthForCaption(*this, GetTitle()), 0);
  }
};

int ShowOnThisThread(wxWindow* owner, const std::string& text, const std::string& caption,
                     unsigned type) {
  const wxString title =
      caption.empty() ? wxTheApp->GetAppDisplayName() : wxString::FromUTF8(caption);
  CaptionWideMessageDialog dialog(owner, wxString::FromUTF8(text), title, StyleOf(type));
  const int answer = AnswerOf(dialog.ShowModal());
  RepaintOnceClosed();
  return answer;
}

}  // namespace

int WidthForCaption(wxWindow& box, const wxString& caption) {
  wxFont titleFont = box.GetFont();
  titleFont.MakeBold();
  int width = 0;
  box.GetTextExtent(caption, &width, nullptr, nullptr, nullptr, &titleFont);
  return width + box.FromDIP(kTitleBarButtonsDip);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(handlerMutex);
  std::swap(installedHandler, handler);
  return handler;
}

int MessageBox(wxWindow* owner, const std::string& text, const std::string& caption,
               unsigned type) {
  MessageBoxHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    handler = installedHandler;
  }
  if (handler) return handler(MessageBoxCall{text, caption, type});
  if (wxIsMainThread()) return ShowOnThisThread(owner, text, caption, type);
  // Windows exist on the window thread only.
  std::promise<int> answer;
  std::future<int> answered = answer.get_future();
  wxTheApp->CallAfter([&] { answer.set_value(ShowOnThisThread(owner, text, caption, type)); });
  return answered.get();
}

}  // namespace platform
