/*
 * Checks that message boxes, file pickers and modal dialogs opened through the platform functions
 * are answered by a script instead of a person. A test creates a DialogScript, queues answers,
 * makes the calls and then reads back what the script recorded. Answers have to be queued before
 * the call that uses them; a call with none left gets a default, which is the first button, an
 * empty path or wxID_CANCEL. A script serves the calls made during its lifetime, except while a
 * newer one stands in front of it.
 */
#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <thread>

#include "platform/DialogScript.h"

namespace {

using namespace platform;

TEST(MessageBoxSeam, RecordsEveryBoxAndGivesTheScriptedAnswer) {
  DialogScript script;
  // The answer serves one box only: the first call uses up IDNO, and the later Yes/No box gets its
  // default, IDYES.
  script.AnswerNextBox(IDNO);
  EXPECT_EQ(
      MessageBox(nullptr, "Are you confirm to delete file?", "Warning", MB_YESNO | MB_ICONWARNING),
      IDNO);
  // Out of script: the first button.
  EXPECT_EQ(MessageBox(nullptr, "Failed to create png for map!", "", MB_OK), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Click (Y) to interrupt.", "Interrupt warning", MB_YESNO), IDYES);

  const std::vector<MessageBoxCall> boxes = script.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Are you confirm to delete file?");
  EXPECT_EQ(boxes[0].caption, "Warning");
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONWARNING);
  EXPECT_EQ(boxes[1].caption, "");
}

TEST(MessageBoxSeam, AnswersWorkerThreadsToo) {
  DialogScript script;
  // IDCANCEL differs from the unscripted answer, IDOK, so getting it proves that a script made on
  // this thread also reaches the worker.
  script.AnswerNextBox(IDCANCEL);
  int answer = 0;
  std::thread worker(
      [&] { answer = MessageBox(nullptr, "Failed to start Obsmill", "", MB_OKCANCEL); });
  // The join must come before the answer is read, since the worker writes it without a lock.
  worker.join();
  EXPECT_EQ(answer, IDCANCEL);
  ASSERT_EQ(script.Boxes().size(), 1u);
}

TEST(MessageBoxSeam, ScriptsStackAndRestore) {
  DialogScript outer;
  {
    // While it lives, the inner script takes the box. After the closing brace the outer one takes
    // over again, and its single record shows that it never saw "inner".
    DialogScript inner;
    MessageBox(nullptr, "inner", "", MB_OK);
    EXPECT_EQ(inner.Boxes().size(), 1u);
  }
  MessageBox(nullptr, "outer", "", MB_OK);
  ASSERT_EQ(outer.Boxes().size(), 1u);
  EXPECT_EQ(outer.Boxes()[0].text, "outer");
}

TEST(PickerSeam, ReturnsTheScriptedPathOrCancels) {
  DialogScript script;
  script.ChooseNext("/data/20240115/rover.dat");
  EXPECT_EQ(ChooseFileToOpen(nullptr, "Open", "/data", "", "Data Files (*.dat)|*.dat||"),
            "/data/20240115/rover.dat");
  // Nothing is queued for this picker, so it returns an empty path as if cancelled, yet it is
  // still recorded as the second of three calls.
  EXPECT_EQ(ChooseFileToSave(nullptr, "Save", "/data", "out.txt", "*.txt|*.txt"), "");
  script.ChooseNext("/data/pictures");
  EXPECT_EQ(ChooseFolder(nullptr, "Working folder", "/data"), "/data/pictures");

  const std::vector<PickerCall> calls = script.Pickers();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, PickerKind::OpenFile);
  EXPECT_EQ(calls[0].folder, "/data");
  EXPECT_EQ(calls[0].wildcard, "Data Files (*.dat)|*.dat||");
  EXPECT_EQ(calls[1].kind, PickerKind::SaveFile);
  EXPECT_EQ(calls[1].fileName, "out.txt");
  EXPECT_EQ(calls[2].kind, PickerKind::Folder);
  EXPECT_EQ(calls[2].title, "Working folder");
}

// The window library refuses a path as the default name (an assertion box whose "Stop" ends the
// program): every picker of the suite gets the folder and the bare name apart.
TEST(PickerSeam, ANameGivenWithItsFolderReachesThePickerSplit) {
  // With no folder given, the one in the name is used; a given folder wins, so "/other" stays and
  // "/data" is dropped. For "/top.txt" the folder is the root "/", not an empty string.
  DialogScript script;
  ChooseFileToOpen(nullptr, "", "", "/data/base files/base.dat", "*.*");
  ChooseFileToOpen(nullptr, "", "/other", "/data/rover.dat", "*.*");
  ChooseFileToSave(nullptr, "", "", "/top.txt", "*.*");
  const std::vector<PickerCall> calls = script.Pickers();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].folder, "/data/base files");
  EXPECT_EQ(calls[0].fileName, "base.dat");
  EXPECT_EQ(calls[1].folder, "/other");
  EXPECT_EQ(calls[1].fileName, "rover.dat");
  EXPECT_EQ(calls[2].folder, "/");
  EXPECT_EQ(calls[2].fileName, "top.txt");
  // No picker opens without a title.
  EXPECT_EQ(calls[0].title, "Open");
  EXPECT_EQ(calls[2].title, "Save As");
  ChooseFolder(nullptr, "", "/data");
  EXPECT_EQ(script.Pickers().back().title, "Select Folder");
}

TEST(PickerSeam, WildcardsInTheWindowsFormAreTaken) {
  // The closing "||" is dropped and the pattern "*.*" becomes "*", which also matches names
  // without a dot. The description in front of the bar keeps its "(*.*)".
  EXPECT_EQ(NormalisedWildcard("Data Files (*.dat)|*.dat|All Files (*.*)|*.*||"),
            "Data Files (*.dat)|*.dat|All Files (*.*)|*");
  EXPECT_EQ(NormalisedWildcard(""), "*");
  EXPECT_EQ(NormalisedWildcard("*.jpg;*.JPG"), "*.jpg;*.JPG");
}

// A dialog whose start-up fills its edit, as dialogs do in their init handler.
class NameDialog : public wxDialog {
 public:
  NameDialog() : wxDialog(nullptr, wxID_ANY, "Name") {
    edit = new wxTextCtrl(this, 1001);
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) {
      edit->ChangeValue("from init");
      initialised = true;
    });
  }
  wxTextCtrl* edit;
  bool initialised = false;
};

TEST(ModalSeam, RunsStartUpThenTheTestsFillingAndGivesTheScriptedResult) {
  DialogScript script;
  std::string seenAtFill;
  script.FinishNextDialog(wxID_OK, [&](wxDialog& dialog) {
    // The cast is unchecked, so id 1001 must stay the text control that NameDialog creates.
    auto* edit = static_cast<wxTextCtrl*>(dialog.FindWindow(1001));
    seenAtFill = edit->GetValue().utf8_string();
    edit->ChangeValue("typed by the test");
  });
  NameDialog dialog;
  EXPECT_EQ(RunModal(dialog), wxID_OK);
  EXPECT_TRUE(dialog.initialised);
  EXPECT_EQ(seenAtFill, "from init");
  EXPECT_EQ(dialog.edit->GetValue(), "typed by the test");

  // The one scripted result is used up, so this dialog is cancelled, but it still counts as run.
  NameDialog unscripted;
  EXPECT_EQ(RunModal(unscripted), wxID_CANCEL);
  EXPECT_EQ(script.DialogsRun(), 2);
}

TEST(ModalSeam, EndDialogOutsideAModalRunKeepsTheResult) {
  NameDialog dialog;
  EndDialog(dialog, wxID_OK);
  EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
  EXPECT_FALSE(dialog.IsShown());
}

}  // namespace
