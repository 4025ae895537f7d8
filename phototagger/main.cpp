// Phototagger: a dialog program without a command line.

#include "phototagger/CPhototaggerApp.h"
#include "platform/CommandLineForm.h"

int main(int argc, char** argv) {
  const auto verdict =
      platform::CommandLineForm::WithoutArguments(
          "phototagger",
          "Opens Phototagger, which post-processes a base and a rover recording and writes the\n"
          "event-mark positions into copies of the pictures of a working folder.\n")
          .Check(argc, argv);
  if (verdict.exitCode) return *verdict.exitCode;
  return RunPhototagger(1, argv);
}
