// Stands in for Obsmill in the conversion tests: writes the arguments it got and the STXID of
// its environment into "<save folder>.args", and fails for a source named "*fail*".

#include <cstdlib>
#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ofstream out(std::string(argv[2]) + ".args");
  for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  const char* id = std::getenv("STXID");
  out << "STXID=" << (id ? id : "(unset)") << '\n';
  return std::strstr(argv[1], "fail") ? 1 : 0;
}
