#include "stationdesk/views/MapFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

// Files the user is told to edit in the map folder.
constexpr const char* kUserFiles[] = {"tiles.js"};

bool UserFile(const fs::path& relative) {
  for (const char* name : kUserFiles)
    if (relative == name) return true;
  return false;
}

bool ReadWhole(const fs::path& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool SameContents(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (!fs::is_regular_file(b, error)) return false;
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::string left;
  std::string right;
  return ReadWhole(a, left) && ReadWhole(b, right) && left == right;
}

// Empty on success, else why not.
std::string CopyReplacing(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  if (error) return to.parent_path().string() + ": " + error.message();
  fs::path part = to;
  part += ".part";
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(part, to, error);
  if (!error) return {};
  std::error_code ignored;
  fs::remove(part, ignored);
  return to.string() + ": " + error.message();
}

}  // namespace

std::string MapFolder() {
  return platform::JoinPath(platform::DataFolder(), "map");
}

MapFolderFill FillMapFolder(const std::string& shipped, const std::string& target) {
  MapFolderFill fill;
  auto fail = [&fill](std::string why) {
    if (fill.ok) fill.error = std::move(why);
    fill.ok = false;
  };
  std::error_code error;
  fs::recursive_directory_iterator it(shipped, error);
  if (error) {
    fail(shipped + ": " + error.message());
    return fill;
  }
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    fs::path relative = fs::relative(it->path(), shipped, kind);
    if (kind) continue;
    fs::path destination = fs::path(target) / relative;
    if (UserFile(relative) ? fs::exists(destination, kind) : SameContents(it->path(), destination))
      continue;
    std::string why = CopyReplacing(it->path(), destination);
    if (why.empty())
      ++fill.copied;
    else
      fail(why);
  }
  if (error) fail(shipped + ": " + error.message());
  return fill;
}
