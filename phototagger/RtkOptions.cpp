#include "phototagger/RtkOptions.h"

#include <cstdlib>

#include "platform/Profile.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/gnss/TextFields.h"

namespace {

constexpr const char* kSection = "RTKOPT";
constexpr std::size_t kBufferLength = 20;
constexpr int kGps = 1;
constexpr int kGlonass = 4;
constexpr int kBds = 32;

int IndexIn(int value, int items) {
  return value >= 0 && value < items ? value : -1;
}

}  // namespace

RtkOptionTexts ReadRtkOptions(const std::string& winIniPath) {
  const RtkOptionTexts defaults;
  RtkOptionTexts texts;
  // Cut to its buffer a text can end in a blank or a lone carriage return; the engine trims
  // both, so the text handed on is trimmed the same way.
  const auto read = [&](const char* key, const std::string& fallback) {
    return std::string(TrimAny(
        platform::GetPrivateProfileString(kSection, key, fallback, kBufferLength, winIniPath),
        kBlanksAndLineEnds));
  };
  texts.navsys = read("NAVSYS", defaults.navsys);
  texts.nf = read("NF", defaults.nf);
  texts.modear = read("MODEAR", defaults.modear);
  texts.glomodear = read("GLOMODEAR", defaults.glomodear);
  texts.bdsdear = read("BDSDEAR", defaults.bdsdear);
  return texts;
}

std::optional<int> RtkOptionNumber(const std::string& text) {
  const std::optional<int64_t> number = platform::ParseInteger(text, -1, 9999);
  if (!number) return std::nullopt;
  return static_cast<int>(*number);
}

std::vector<std::string> UnreadableRtkOptions(const RtkOptionTexts& texts) {
  std::vector<std::string> unreadable;
  for (const auto& [key, text] :
       {std::pair{"NAVSYS", &texts.navsys}, std::pair{"NF", &texts.nf},
        std::pair{"MODEAR", &texts.modear}, std::pair{"GLOMODEAR", &texts.glomodear},
        std::pair{"BDSDEAR", &texts.bdsdear}})
    if (!text->empty() && !RtkOptionNumber(*text))
      unreadable.push_back(std::string(key) + "=" + *text);
  return unreadable;
}

RtkOptionChoices ChoicesFromTexts(const RtkOptionTexts& texts) {
  // A text that is no number shows no choice (the dialog names it).
  const auto number = [](const std::string& text) { return RtkOptionNumber(text).value_or(-1); };
  RtkOptionChoices choices;
  const int systems = std::max(number(texts.navsys), 0);
  choices.gps = systems & kGps;
  choices.glonass = systems & kGlonass;
  choices.bds = systems & kBds;
  const int nf = number(texts.nf);
  choices.frequencies = nf == 1 || nf == 2 ? nf : 0;
  const int modear = number(texts.modear);
  choices.gpsArIndex = modear < 0 ? -1 : IndexIn(modear - 1, 3);
  choices.gloArIndex = IndexIn(number(texts.glomodear), 2);
  choices.bdsArIndex = IndexIn(number(texts.bdsdear), 2);
  return choices;
}

RtkOptionTexts TextsFromChoices(const RtkOptionChoices& choices) {
  RtkOptionTexts texts;
  texts.navsys = platform::Format(
      "%d", (choices.gps ? kGps : 0) + (choices.glonass ? kGlonass : 0) + (choices.bds ? kBds : 0));
  texts.nf = platform::Format("%d", choices.frequencies);
  texts.modear = platform::Format("%d", choices.gpsArIndex + 1);
  texts.glomodear = platform::Format("%d", choices.gloArIndex);
  texts.bdsdear = platform::Format("%d", choices.bdsArIndex);
  return texts;
}

bool WriteRtkOptions(const RtkOptionTexts& texts, const std::string& winIniPath) {
  return platform::WritePrivateProfileString(kSection, "NAVSYS", texts.navsys, winIniPath) &&
         platform::WritePrivateProfileString(kSection, "NF", texts.nf, winIniPath) &&
         platform::WritePrivateProfileString(kSection, "MODEAR", texts.modear, winIniPath) &&
         platform::WritePrivateProfileString(kSection, "GLOMODEAR", texts.glomodear, winIniPath) &&
         platform::WritePrivateProfileString(kSection, "BDSDEAR", texts.bdsdear, winIniPath);
}
