// The RTK post-processor of the chain: rtklib2.4.3 "<list file>".

#include <iostream>

#include "phototagger/RtkAdapter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cout << "usage: rtklib2.4.3 <list file>\r" << std::flush;
    return 1;
  }
  return RunRtkAdapter(argv[1], std::cout);
}
