// The download's reply parsers on every line: file list, begin and end of a transfer, logging
// state, attributes, the names they give and the list order over them.

#include "stationdesk/core/download/DownloadReplies.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view previous;
  for (std::string_view line : fuzz::Lines(fuzz::Text(data, size))) {
    int index = 0;
    if (const auto entry = ParseFileListLine(line, &index)) {
      fuzz::Check(entry->name.size() <= ReceiverFileEntry::kMaxNameLength,
                  "a listed name fits an entry");
    }
    ParseBeginLine(line);
    ParseEndSize(line);
    ParseDatalogLine(line);
    if (const auto attribute = ParseAttributeLine(line)) {
      AliasLocalName(attribute->receiverName, attribute->value);
    }
    if (IsSafeReceiverName(line)) {
      fuzz::Check(line.find('/') == std::string_view::npos && line != "..",
                  "a safe name stays in its folder");
    }
    const std::string id = SanitiseStationId(line);
    fuzz::Check(id.find('/') == std::string::npos && id != "..",
                "a station id names no other folder");
    fuzz::Check(!ListOrderLess(line, line), "the list order is irreflexive");
    fuzz::Check(!(ListOrderLess(line, previous) && ListOrderLess(previous, line)),
                "the list order is asymmetric");
    previous = line;
  }
  return 0;
}
