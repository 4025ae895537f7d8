// Phototagger: a dialog program without a command line.

#include <iostream>

#include "phototagger/CPhototaggerApp.h"
#include "platform/CommandLineForm.h"

int main(int argc, char** argv) {
  const platform::CommandLineForm form(
      "phototagger",
      "Usage: phototagger\n"
      "Opens Phototagger, which post-processes a base and a rover recording and writes the\n"
      "event-mark positions into copies of the pictures of a working folder.\n"
      "It takes no arguments.\n",
      {}, {0});
  const auto verdict = form.Check(argc, argv, std::cout, std::cerr);
  if (verdict.exitCode) return *verdict.exitCode;
  return RunPhototagger(1, argv);
}
