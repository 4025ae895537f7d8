// The converter dialog, started by obsmill when its arguments ask for no silent conversion.

#include <iostream>

#include "obsmill/CConverterDlg.h"
#include "platform/CommandLineForm.h"

int main(int argc, char** argv) {
  const platform::CommandLineForm form("obsmill-dialog",
                                       "Usage: obsmill-dialog\n"
                                       "Opens Obsmill's converter dialog, as obsmill without "
                                       "arguments does.\n"
                                       "It takes no arguments.\n",
                                       {}, {0});
  const auto verdict = form.Check(argc, argv, std::cout, std::cerr);
  if (verdict.exitCode) return *verdict.exitCode;
  return RunConverterDialog(1, argv);
}
