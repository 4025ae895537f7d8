#pragma once
// The serial ports offered in the port box, found without opening any of them: an open could
// toggle a modem line of another device, and the port this program holds would fail it.

#include <string>
#include <vector>

// /dev/serial/by-id names first, then ttyUSB*, ttyACM* and the ttyS* ports that have a UART
// behind them (their "type" in the tty class folder is not 0), each in number order; a device
// already named by id is not listed twice.
std::vector<std::string> ListSerialPorts(const std::string& deviceFolder = "/dev",
                                         const std::string& ttyClassFolder = "/sys/class/tty");
