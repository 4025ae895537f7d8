#pragma once
// The download dialog's file list: report rows with check boxes, and an in-place editor over
// the "Station ID" cell that hands the edited id on when the edit ends.

#include <wx/listctrl.h>

#include <functional>
#include <string>

class CListEdit;

class CEditListCtrl : public wxListCtrl {
 public:
  // The file name of the edited row (its first column) and the editor's text.
  using EditDone = std::function<void(const std::string& fileName, const std::string& text)>;

  CEditListCtrl(wxWindow* parent, int id);

  void SetEditableColumn(int column) { editableColumn_ = column; }
  void SetEditDone(EditDone done) { editDone_ = std::move(done); }

  // OnNMClick after its hit test: opens the editor over the cell when it is the editable one.
  bool OpenEditor(long row, int column);
  // The column under a point of the list's client area, -1 when none.
  int ColumnAt(int x) const;
  // WM_LIST_EDIT_DONE for the edit that was open when it was posted: one that ended already
  // (a click on another cell ends it before that cell's edit opens) is not ended twice.
  void OnEndEdit(unsigned edit);
  // Ends the open edit.
  void OnEndEdit() { OnEndEdit(edit_); }
  unsigned OpenEdit() const { return edit_; }
  // Enter in the editor: it hides and the edit ends after the focus has moved.
  void FinishEdit();
  // Escape, or a new listing that empties the list: an open edit is dropped unsent.
  void CancelEdit();

  CListEdit* Editor() const { return editor_; }
  std::string Text(long row, int column) const;

 private:
  void OnNMClick(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnRowsPaint(wxPaintEvent& event);

  static constexpr int kCellTextMargin = 12;
  wxWindow* header_ = nullptr;
  wxWindow* rows_ = nullptr;
  int headerOffset_ = 0;

  CListEdit* editor_ = nullptr;
  int editableColumn_ = 5;
  std::string editFileName_;
  bool editing_ = false;
  // Counts the edits opened, so that a posted end finds out whether its edit is still open.
  unsigned edit_ = 0;
  EditDone editDone_;
};
