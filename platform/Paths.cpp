/*
 * Works out folder and file paths from environment variables, the user's passwd entry and the
 * running executable. The two file paths are built on DataFolder, so asking for either also tries
 * to create that folder. Nothing is cached: each call reads the environment again.
 */
#include "platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  // getenv gives null for an unset name, which a std::string must not be built from; unset and
  // empty look alike to callers.
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  // Services started without HOME still have a passwd entry.
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // A user without an entry gives 0 with found left null, so both are tested.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) {
    return found->pw_dir;
  }
  return "/tmp";
}

}  // namespace

std::string DataFolder() {
  std::string folder = EnvironmentValue("ZELMOR_DATA");
  if (folder.empty()) folder = JoinPath(HomeFolder(), "ZelmorData");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::error_code ignored;
  // A folder that cannot be made shows up as a failing open of the file inside it.
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string ProgramFolder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return ".";
  return exe.parent_path().string();
}

std::string AppDataFolder() {
  const std::string xdg = EnvironmentValue("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg;
  return JoinPath(HomeFolder(), ".local/share");
}

std::string SettingsFilePath() {
  return JoinPath(DataFolder(), "zelmor.ini");
}

std::string WinIniPath() {
  return JoinPath(DataFolder(), "win.ini");
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  // "/data/" and "//win.ini" give "/data/win.ini": the name has lost its leading slashes, and one
  // is added only where the folder lacks it.
  std::string joined(folder);
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace platform
