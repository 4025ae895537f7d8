/*
 * Runs ListSerialPorts on a made-up device folder and type folder under a temporary root,
 * comparing the whole list, so omissions and order count too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "logfetcher/PortList.h"
#include "tests/common/TempFolder.h"

namespace fs = std::filesystem;

// Device nodes stand in as plain files that nobody may open: the list must not need to.
TEST(PortListTest, ListsPortsWithoutOpeningThem) {
  TempFolder root;
  const std::string dev = root.File("dev");
  const std::string sys = root.File("sys");
  fs::create_directories(dev + "/serial/by-id");
  for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS1", "ttyUSBx",
                           "tty0", "console"}) {
    std::ofstream(dev + "/" + name).put('x');
    fs::permissions(dev + "/" + name, fs::perms::none);
  }
  // The target is relative to by-id, so it leads to dev/ttyUSB1; that port is expected once, under
  // its link name.
  fs::create_symlink("../../ttyUSB1", dev + "/serial/by-id/usb-Maker_Receiver-if00");
  // ttyS0 with type 4 must be listed, ttyS1 with type 0 must not.
  for (auto [name, type] : {std::pair{"ttyS0", "4"}, std::pair{"ttyS1", "0"}}) {
    fs::create_directories(sys + "/" + name);
    std::ofstream(sys + "/" + name + "/type") << type << "\n";
  }

  EXPECT_EQ(
      ListSerialPorts(dev, sys),
      (std::vector<std::string>{dev + "/serial/by-id/usb-Maker_Receiver-if00", dev + "/ttyUSB0",
                                dev + "/ttyUSB10", dev + "/ttyACM0", dev + "/ttyS0"}));
}

// The test creates neither folder; the call must return an empty list, not throw.
TEST(PortListTest, NoDevicesGiveAnEmptyList) {
  TempFolder root;
  EXPECT_TRUE(ListSerialPorts(root.File("missing"), root.File("sys")).empty());
}
