// Epochfit: with one argument a batch job over a list file, without arguments the dialog. The
// mode is chosen before any window library starts, so the batch runs without a display.

#include "epochfit/EpochfitBatch.h"

// The dialog mode, in the window library part of the program.
int RunEpochfitDialog(int argc, char** argv);

int main(int argc, char** argv) {
  if (argc > 1) {
    return RunListFile(argv[1]);
  }
  return RunEpochfitDialog(argc, argv);
}
