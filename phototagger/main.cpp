// Phototagger: a dialog program without a command line.

#include "phototagger/CPhototaggerApp.h"

int main(int argc, char** argv) {
  return RunPhototagger(argc, argv);
}
