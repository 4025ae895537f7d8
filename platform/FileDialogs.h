#pragma once
// The file and folder pickers of the suite in one place, so tests can answer them instead of a
// person: each returns the chosen path, or an empty text when the user cancels.

#include <functional>
#include <string>

class wxWindow;

namespace platform {

// wildcard: "Data Files (*.dat)|*.dat|All Files (*.*)|*.*" — the Windows form with a closing
// "||" is taken too, and "*.*" means every file. fileName is a bare name; one given with its
// folder is split (and its folder used when folder is empty). filterIndex: the wildcard's entry
// shown first (PickerFilterIndex finds the one that shows the files at hand).
std::string ChooseFileToOpen(wxWindow* owner, const std::string& title, const std::string& folder,
                             const std::string& fileName, const std::string& wildcard,
                             int filterIndex = 0);
// Asks before overwriting an existing file.
std::string ChooseFileToSave(wxWindow* owner, const std::string& title, const std::string& folder,
                             const std::string& fileName, const std::string& wildcard);
std::string ChooseFolder(wxWindow* owner, const std::string& title, const std::string& folder);

enum class PickerKind { OpenFile, SaveFile, Folder };

struct PickerCall {
  PickerKind kind = PickerKind::OpenFile;
  std::string title;
  std::string folder;
  std::string fileName;
  std::string wildcard;  // as given by the caller
  int filterIndex = 0;
};
using PickerHandler = std::function<std::string(const PickerCall& call)>;

// Replaces the pickers for tests (nullptr restores them); returns the handler it replaced.
PickerHandler SetPickerHandler(PickerHandler handler);

// The wildcard in the form the window library takes.
std::string NormalisedWildcard(const std::string& wildcard);

}  // namespace platform
