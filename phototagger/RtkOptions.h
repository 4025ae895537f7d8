#pragma once
// The five options of the RTK post-processor, kept in the section RTKOPT of win.ini, and their
// meaning for the options dialog: satellite systems, frequencies, ambiguity resolution modes.

#include <string>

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

// An option text as the decimal integer the whole of it is; -1 (no choice) for anything else,
// so "5abc" is no GPS and GLONASS.
int RtkOptionNumber(const std::string& text);

RtkOptionChoices ChoicesFromTexts(const RtkOptionTexts& texts);
RtkOptionTexts TextsFromChoices(const RtkOptionChoices& choices);
bool WriteRtkOptions(const RtkOptionTexts& texts, const std::string& winIniPath);
