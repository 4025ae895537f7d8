// Epochfit: with one argument a batch job over a list file, without arguments the dialog. The
// mode is chosen before any window library starts, so the batch runs without a display.

#include <iostream>

#include "epochfit/EpochfitBatch.h"
#include "platform/CommandLineForm.h"

// The dialog mode, in the window library part of the program.
int RunEpochfitDialog(int argc, char** argv);

int main(int argc, char** argv) {
  const platform::CommandLineForm form(
      "epochfit",
      "Usage: epochfit [<list file>]\n"
      "Without an argument Epochfit's dialog opens. With a list file (Phototagger's\n"
      "config.ini: quoted lines naming the RINEX observation file, the \".nmea\" GGA track and\n"
      "the \".ppk\" output) it writes the event marks' positions without a window and ends\n"
      "with 0, or 1 when it cannot.\n",
      {"list file"}, {0, 1});
  const auto verdict = form.Check(argc, argv);
  if (verdict.exitCode) return *verdict.exitCode;
  if (!verdict.arguments.empty()) {
    const std::string& listFile = verdict.arguments.front();
    if (!form.CanRead("list file", listFile, std::cerr)) return 1;
    return RunListFile(listFile, &std::cerr);
  }
  return RunEpochfitDialog(1, argv);
}
