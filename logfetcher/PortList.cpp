/*
 * Builds the port list from directory entries alone. The names under serial/by-id go in first and
 * record the device each one resolves to; the numbered tty nodes follow, and a node whose device
 * is already recorded is left out. A folder that cannot be read contributes no names, so the
 * result may be empty.
 */
#include "logfetcher/PortList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> EntryNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error_code overloads make a missing folder end the loop instead of throwing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Resolves symbolic links, so a by-id name and its tty node compare equal; a path that cannot be
// resolved stands for itself.
std::string Canonical(const std::string& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? path : canonical.string();
}

// "ttyUSB12" gives 12 for "ttyUSB"; -1 when the rest is not a number.
long NumberAfter(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  long number = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    // The limit is tested before the next digit is added, so number cannot overflow on a long run
    // of digits.
    if (name[i] < '0' || name[i] > '9' || number > 1000000) return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// Every ttyS node exists whether or not a UART answers at its address; the serial core says
// which ones have one.
bool HasUart(const std::string& ttyClassFolder, const std::string& name) {
  std::ifstream type(ttyClassFolder + "/" + name + "/type");
  int value = 0;
  return type >> value && value != 0;
}

}  // namespace

std::vector<std::string> ListSerialPorts(const std::string& deviceFolder,
                                         const std::string& ttyClassFolder) {
  std::vector<std::string> ports;
  std::set<std::string> listed;
  const std::string byId = deviceFolder + "/serial/by-id";
  for (const std::string& name : EntryNames(byId)) {
    ports.push_back(byId + "/" + name);
    listed.insert(Canonical(ports.back()));
  }
  const std::vector<std::string> devices = EntryNames(deviceFolder);
  for (const std::string prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    std::vector<std::pair<long, std::string>> numbered;
    for (const std::string& name : devices) {
      long number = NumberAfter(name, prefix);
      if (number < 0) continue;
      if (prefix == "ttyS" && !HasUart(ttyClassFolder, name)) continue;
      numbered.emplace_back(number, name);
    }
    // Sorting by number first puts ttyUSB2 before ttyUSB10, which plain name order would reverse.
    std::sort(numbered.begin(), numbered.end());
    for (const auto& [number, name] : numbered) {
      std::string path = deviceFolder + "/" + name;
      if (listed.insert(Canonical(path)).second) ports.push_back(path);
    }
  }
  return ports;
}
