#pragma once
// Where the programs keep their files on Linux, in place of the fixed Windows folders, and the
// one check that keeps a file name from outside inside its folder.

#include <string>
#include <string_view>

namespace platform {

// $ZELMOR_DATA when set and not empty, else $HOME/ZelmorData; created (with its parents) when
// missing. No trailing '/'.
std::string DataFolder();

// The folder of the running executable (/proc/self/exe), where the other programs lie.
std::string ProgramFolder();

// $XDG_DATA_HOME when set and not empty, else $HOME/.local/share.
std::string AppDataFolder();

// "zelmor.ini" in the data folder: the settings file the programs share.
std::string SettingsFilePath();

// "win.ini" in the data folder, which stands for the user's WIN.INI.
std::string WinIniPath();

// folder + '/' + name, with exactly one '/' between them; an empty folder gives name.
std::string JoinPath(std::string_view folder, std::string_view name);

// True when a file name taken from a receiver or a file names an entry of its folder and cannot
// reach outside it: not empty, not "." or "..", no '/' and no NUL.
bool IsSafeFileName(std::string_view name);

}  // namespace platform
