// Flashloader's readings of outside text: the receiver's version record, whose boot version
// picks the reset command and the boot loader's rate, and the command line with its port name
// (the first line of the input is the record's body, each further line one argument). A boot
// version is read only after six commas; the reset is one of the two commands and a boot loader
// of version 3 or later is always told to update; a port is "COM<n>" or a device path, and
// stays as it is when read again; the first rate tried is one of the scan's.

#include "flashloader/BootLoaderProtocol.h"
#include "flashloader/UpdateSettings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

void CheckBootVersion(std::string_view body) {
  const std::optional<int> version = flashloader::ParseBootVersion(body);
  fuzz::Check(!version || std::count(body.begin(), body.end(), ',') >= 6,
              "a boot version is read only after six commas");
  const std::string_view reset = flashloader::ResetCommandFor(version);
  const bool updates = reset == "freset updatefirmware\r\nfreset updatefirmware\r\n";
  fuzz::Check(updates || reset == "freset noerase\r\nfreset noerase\r\n",
              "the reset is one of the two commands");
  fuzz::Check(updates == (version && *version >= 3), "boot version 3 and later update");
  const int baud = flashloader::BootLoaderBaudFor(version);
  fuzz::Check(baud == 115200 || baud == 230400, "the boot loader's rate is one it has");
}

void CheckPort(const std::string& text) {
  const std::optional<std::string> port = flashloader::NormalisePortName(text);
  if (!port) return;
  // The number after "COM" is read as an integer, whatever follows it.
  const bool com = port->compare(0, 3, "COM") == 0 &&
                   std::to_string(std::atoi(port->c_str() + 3)) == port->substr(3);
  fuzz::Check(com || port->front() == '/', "a port is COM<n> or a device path");
  fuzz::Check(flashloader::NormalisePortName(*port) == port, "a port name read again stays");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> lines = fuzz::Lines(fuzz::Text(data, size));
  if (lines.empty()) return 0;
  CheckBootVersion(lines[0]);
  const std::vector<std::string> arguments(lines.begin() + 1, lines.end());
  const flashloader::CommandLine line = flashloader::ParseCommandLine(arguments);
  fuzz::Check(line.hasText == !arguments.empty(), "arguments are seen");
  fuzz::Check(line.firstScanIndex >= 0 &&
                  line.firstScanIndex < static_cast<int>(flashloader::kScanBauds.size()),
              "the first rate tried is one of the scan's");
  fuzz::Check(arguments.empty() || line.portText == arguments[0], "the port is the first argument");
  CheckPort(line.portText);
  return 0;
}
