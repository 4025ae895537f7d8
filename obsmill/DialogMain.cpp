// The converter dialog, started by obsmill when its arguments ask for no silent conversion.

#include "obsmill/CConverterDlg.h"
#include "platform/CommandLineForm.h"
#include "platform/RealClock.h"

int main(int argc, char** argv) {
  const auto verdict = platform::CommandLineForm::WithoutArguments(
                           "obsmill-dialog",
                           "Opens Obsmill's converter dialog, as obsmill without arguments does.\n")
                           .Check(argc, argv);
  if (verdict.exitCode) return *verdict.exitCode;
  const platform::RealClock clock;
  return RunConverterDialog(1, argv, clock);
}
