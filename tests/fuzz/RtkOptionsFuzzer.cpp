// Phototagger's engine options as the settings file (the input, whole) holds them. Each text
// read fits its 20-byte buffer; the options dialog's choices lie in its lists; the choices it
// stores read back the same; and the texts reach the engine through the list file as they were
// read, each under its own key and nothing more.

#include "phototagger/ListFile.h"
#include "phototagger/RtkAdapter.h"
#include "phototagger/RtkOptions.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/EngineList.h"
#include "tests/fuzz/FuzzSupport.h"

#include <fstream>

namespace {

bool SameChoices(const RtkOptionChoices& a, const RtkOptionChoices& b) {
  return a.gps == b.gps && a.glonass == b.glonass && a.bds == b.bds &&
         a.frequencies == b.frequencies && a.gpsArIndex == b.gpsArIndex &&
         a.gloArIndex == b.gloArIndex && a.bdsArIndex == b.bdsArIndex;
}

void CheckEngineGets(const RtkOptionTexts& texts) {
  ListFileContents list;
  list.options = texts;
  const AdapterList read = fuzz::ReadByTheEngine(list);
  const std::map<std::string, std::string> expected = {{"navsys", texts.navsys},
                                                       {"nfreq", texts.nf},
                                                       {"gpsmodear", texts.modear},
                                                       {"glomodear", texts.glomodear},
                                                       {"bdsmodear", texts.bdsdear}};
  fuzz::Check(read.settings == expected, "the engine gets each option as read, and only those");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TempFolder folder;
  const std::string path = folder.File("win.ini");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << fuzz::Text(data, size);

  const RtkOptionTexts texts = ReadRtkOptions(path);
  for (const std::string* text :
       {&texts.navsys, &texts.nf, &texts.modear, &texts.glomodear, &texts.bdsdear})
    fuzz::Check(text->size() < 20, "an option text fits its buffer");
  CheckEngineGets(texts);
  const RtkOptionChoices choices = ChoicesFromTexts(texts);
  fuzz::Check(choices.frequencies >= 0 && choices.frequencies <= 2 && choices.gpsArIndex >= -1 &&
                  choices.gpsArIndex < 3 && choices.gloArIndex >= -1 && choices.gloArIndex < 2 &&
                  choices.bdsArIndex >= -1 && choices.bdsArIndex < 2,
              "the choices lie in the dialog's lists");
  fuzz::Check(WriteRtkOptions(TextsFromChoices(choices), path), "the choices are stored");
  fuzz::Check(SameChoices(ChoicesFromTexts(ReadRtkOptions(path)), choices),
              "stored choices read back the same");
  return 0;
}
