#include "platform/FileDialogs.h"

#include "platform/CoverRepaint.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// The test seam: set only by tests.
std::mutex handlerMutex;
PickerHandler installedHandler;

PickerHandler CurrentHandler() {
  std::lock_guard lock(handlerMutex);
  return installedHandler;
}

std::vector<std::string> SplitAtBars(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t bar = text.find('|', begin);
    parts.push_back(text.substr(begin, bar == std::string::npos ? bar : bar - begin));
    if (bar == std::string::npos) return parts;
    begin = bar + 1;
  }
}

// The window library takes a bare name only (a path there raises its assertion box): a name
// given with its folder is split, and its folder used when no other was given.
void SplitFolderFromName(std::string& folder, std::string& fileName) {
  const std::filesystem::path path(fileName);
  if (!path.has_parent_path()) return;
  if (folder.empty()) folder = path.parent_path().string();
  fileName = path.filename().string();
}

// A picker never opens without a title: a caller's empty one gets the platform's usual words.
std::string TitleFor(PickerKind kind, const std::string& title) {
  if (!title.empty()) return title;
  switch (kind) {
    case PickerKind::OpenFile:
      return "Open";
    case PickerKind::SaveFile:
      return "Save As";
    case PickerKind::Folder:
      return "Select Folder";
  }
  return title;
}

std::string ChooseFile(PickerKind kind, wxWindow* owner, const std::string& givenTitle,
                       std::string folder, std::string fileName, const std::string& wildcard,
                       int filterIndex) {
  const std::string title = TitleFor(kind, givenTitle);
  SplitFolderFromName(folder, fileName);
  if (PickerHandler handler = CurrentHandler()) {
    return handler(PickerCall{kind, title, folder, fileName, wildcard, filterIndex});
  }
  const long style = kind == PickerKind::SaveFile ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT)
                                                  : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  wxFileDialog dialog(owner, wxString::FromUTF8(title), wxString::FromUTF8(folder),
                      wxString::FromUTF8(fileName),
                      wxString::FromUTF8(NormalisedWildcard(wildcard)), style);
  dialog.SetFilterIndex(filterIndex);
  const int answer = dialog.ShowModal();
  RepaintOnceClosed();
  if (answer != wxID_OK) return std::string();
  return dialog.GetPath().utf8_string();
}

}  // namespace

std::string NormalisedWildcard(const std::string& wildcard) {
  std::string trimmed = wildcard;
  while (!trimmed.empty() && trimmed.back() == '|') trimmed.pop_back();
  if (trimmed.empty()) return "*";
  const std::vector<std::string> parts = SplitAtBars(trimmed);
  std::string result;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result.push_back('|');
    // Patterns sit at the odd places; on Linux "*.*" would miss names without a dot.
    const bool everyFile = i % 2 == 1 && parts[i] == "*.*";
    result.append(everyFile ? std::string_view("*") : std::string_view(parts[i]));
  }
  return result;
}

PickerHandler SetPickerHandler(PickerHandler handler) {
  std::lock_guard lock(handlerMutex);
  std::swap(installedHandler, handler);
  return handler;
}

std::string ChooseFileToOpen(wxWindow* owner, const std::string& title, const std::string& folder,
                             const std::string& fileName, const std::string& wildcard,
                             int filterIndex) {
  return ChooseFile(PickerKind::OpenFile, owner, title, folder, fileName, wildcard, filterIndex);
}

std::string ChooseFileToSave(wxWindow* owner, const std::string& title, const std::string& folder,
                             const std::string& fileName, const std::string& wildcard) {
  return ChooseFile(PickerKind::SaveFile, owner, title, folder, fileName, wildcard, 0);
}

std::string ChooseFolder(wxWindow* owner, const std::string& givenTitle,
                         const std::string& folder) {
  const std::string title = TitleFor(PickerKind::Folder, givenTitle);
  if (PickerHandler handler = CurrentHandler()) {
    return handler(PickerCall{PickerKind::Folder, title, folder, {}, {}, 0});
  }
  wxDirDialog dialog(owner, wxString::FromUTF8(title), wxString::FromUTF8(folder),
                     wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  const int answer = dialog.ShowModal();
  RepaintOnceClosed();
  if (answer != wxID_OK) return std::string();
  return dialog.GetPath().utf8_string();
}

}  // namespace platform
