#pragma once
// The five options of the RTK post-processor, kept in the section RTKOPT of win.ini, and their
// meaning for the options dialog: satellite systems, frequencies, ambiguity resolution modes.

#include <optional>
#include <string>
#include <vector>

struct RtkOptionTexts {
  std::string navsys = "37";
  std::string nf = "2";
  std::string modear = "3";
  std::string glomodear = "0";
  std::string bdsdear = "1";
};

// As stored (texts cut to the 20-byte buffers), the defaults for missing keys.
RtkOptionTexts ReadRtkOptions(const std::string& winIniPath);

// What the dialog shows and stores. A list selection of -1 means none.
struct RtkOptionChoices {
  bool gps = false;
  bool glonass = false;
  bool bds = false;
  int frequencies = 0;  // 1 L1, 2 L1+L2, 0 neither
  int gpsArIndex = -1;  // item MODEAR - 1 of Continuous, Instantaneous, Fix-and-hold
  int gloArIndex = -1;  // item GLOMODEAR of Off, On
  int bdsArIndex = -1;
};

// An option text as the decimal integer the whole of it is (-1, as the dialog stores it, is no
// choice); none for anything else, so "5abc" is no GPS and GLONASS.
std::optional<int> RtkOptionNumber(const std::string& text);
// The stored options that are no number, as "NAVSYS=5abc": the dialog names them.
std::vector<std::string> UnreadableRtkOptions(const RtkOptionTexts& texts);

RtkOptionChoices ChoicesFromTexts(const RtkOptionTexts& texts);
RtkOptionTexts TextsFromChoices(const RtkOptionChoices& choices);
bool WriteRtkOptions(const RtkOptionTexts& texts, const std::string& winIniPath);
