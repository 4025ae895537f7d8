// The converter dialog, started by obsmill when its arguments ask for no silent conversion.

#include "obsmill/CConverterDlg.h"

int main(int argc, char** argv) {
  return RunConverterDialog(argc, argv);
}
