// The RTK post-processor: the input read as its list file (then the engine's options and
// arguments built from it), as the engine's NMEA output (then the GGA track made of it) and as
// its console output, which the chain reads byte by byte. The arguments hold each listed file
// once, as its own argument; every line of the track is a whole "$GPGGA" sentence whose checksum
// is that of the line as written; every console line shown is one CR-ended line without its line
// end and within the line limit, and after "Program finished" nothing more is shown.

#include "phototagger/PostProcessorOutput.h"
#include "phototagger/RtkAdapter.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/GgaSentence.h"
#include "tests/fuzz/FuzzSupport.h"

#include <sstream>
#include <string>

namespace {

void CheckList(const std::string& text) {
  std::istringstream in(text);
  const std::optional<AdapterList> list = ReadAdapterList(in);
  if (!list) return;
  std::string problem;
  const std::optional<std::string> options = BuildEngineOptions(*list, problem);
  fuzz::Check(options.has_value() || !problem.empty(), "refused engine options say why");
  const std::vector<std::string> arguments =
      BuildEngineArguments("/usr/bin/rnx2rtkp", "/tmp/o.conf", "/tmp/o.nmea", *list);
  fuzz::Check(arguments.size() == 7 + list->navigation.size() && arguments[5] == list->rover &&
                  arguments[6] == list->base,
              "the engine gets each listed file as one argument");
}

bool HexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

void CheckTrack(const std::string& text) {
  int kept = -1;
  const std::string track = PlotTrackFromEngineOutput(text, kept);
  int lines = 0;
  for (size_t begin = 0; begin < track.size();) {
    const size_t end = track.find("\r\n", begin);
    fuzz::Check(end != std::string::npos, "every track line ends in CR LF");
    const std::string_view line(track.data() + begin, end - begin);
    const bool gga = line.substr(0, 7) == "$GPGGA,";
    if (gga) ++lines;
    fuzz::Check(!gga || ParseGgaLine(line).has_value(),
                "a kept GGA sentence is one the suite's GGA reader reads");
    fuzz::Check((gga || line.substr(0, 7) == "$GPRMC,") && line.size() >= 10 &&
                    line[line.size() - 3] == '*' && HexDigit(line[line.size() - 2]) &&
                    HexDigit(line.back()),
                "a track line is one $GPGGA or $GPRMC sentence");
    const std::string_view body = line.substr(1, line.size() - 4);
    fuzz::Check(body.find_first_of(std::string_view("*\r\n\0", 4)) == std::string_view::npos,
                "a track sentence holds no second sentence and no NUL");
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    fuzz::Check(platform::Format("%02X", sum) == line.substr(line.size() - 2),
                "a track sentence's checksum is that of the sentence written");
    begin = end + 2;
  }
  fuzz::Check(kept == lines, "the count of kept sentences is that of the track's GGA lines");
}

void CheckConsole(const std::string& text) {
  PostProcessorOutput output;
  for (char byte : text) {
    const bool finished = output.Finished();
    const std::optional<std::string> shown = output.Feed(byte);
    if (!shown) continue;
    fuzz::Check(byte == '\r', "a console line is shown only when a CR ends it");
    fuzz::Check(!finished, "nothing is shown after the end marker");
    fuzz::Check(shown->find_first_of("\r\n") == std::string::npos && shown->size() <= 4096,
                "a console line holds no line end and stays within the limit");
    fuzz::Check(output.LastLine() == *shown, "the last line is the last one shown");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::Text(data, size));
  CheckList(text);
  CheckTrack(text);
  CheckConsole(text);
  return 0;
}
