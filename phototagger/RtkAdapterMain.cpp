// The RTK post-processor of the chain: rtklib2.4.3 "<list file>".

#include <iostream>

#include "phototagger/RtkAdapter.h"
#include "platform/CommandLineForm.h"

int main(int argc, char** argv) {
  const platform::CommandLineForm form(
      "rtklib2.4.3",
      "Usage: rtklib2.4.3 <list file>\n"
      "Phototagger's RTK post-processor: runs rnx2rtkp (Debian package rtklib) over the files\n"
      "and the \"[set]\" options of the list file (Phototagger's config.ini) and writes the\n"
      "rover's GGA track where the list's \".nmea\" line says. Its messages go to standard\n"
      "output, the last one \"Program finished\" when the track was written.\n",
      {"list file"}, {1});
  const auto verdict = form.Check(argc, argv);
  if (verdict.exitCode) return *verdict.exitCode;
  return RunRtkAdapter(verdict.arguments.front(), std::cout);
}
