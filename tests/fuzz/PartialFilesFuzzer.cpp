// The name a stopped download is kept under, and the partial-file view that lists those names
// back from the download folder. The first four bytes of the input are the count of bytes held,
// the rest the receiver's file name. A partial name fits a file name (255 bytes), ends in
// ".<count>", stays UTF-8 when its file's name was, and the file kept under it for a receiver's
// ".dat" file is listed by the view, with its size.

#include "platform/Paths.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/download/PartialFileList.h"
#include "stationdesk/core/download/PartialFileName.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t count = 0;
  std::memcpy(&count, data, sizeof count);
  const std::string local(fuzz::Text(data + 4, size - 4));
  if (local.empty()) return 0;  // a receiver's file always has a name
  const std::string partial = PartialFileName(local, count);
  const std::string ending = "." + std::to_string(count);
  fuzz::Check(partial.size() <= kFileNameLimit, "a partial name fits 255 bytes");
  fuzz::Check(partial.size() > ending.size() &&
                  partial.compare(partial.size() - ending.size(), ending.size(), ending) == 0,
              "a partial name ends in .<count>");
  fuzz::Check(!fuzz::IsUtf8(local) || fuzz::IsUtf8(partial), "a partial name stays UTF-8");
  if (!platform::IsSafeFileName(local) || !platform::EndsWithNoCase(local, ".dat")) return 0;

  fuzz::Check(platform::IsSafeFileName(partial), "a partial name names a file of its folder");
  static const TempFolder folder;
  const std::string path = folder.File(partial);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "held";
  const std::vector<PartialFileRow> rows = ListPartialFiles(folder.Path());
  fuzz::Check(rows.size() == 1 && rows[0].name == partial && rows[0].size == "4",
              "the partial file is listed with its size");
  fuzz::Check(DeletePartialFile(folder.Path(), partial), "a listed partial file is deleted");
  return 0;
}
