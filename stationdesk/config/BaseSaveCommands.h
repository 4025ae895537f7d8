#pragma once
// The position and antenna commands of the base dialog's Config&Save, from the texts of its
// controls, and the height the dialog shows after a read-back. Every field is one number in its
// range, or the save is refused with a message naming the field.

#include <string>
#include <vector>

#include "stationdesk/config/FieldNumbers.h"

enum class BasePositionSource { None, Fixed, Averaging };

struct BaseSaveForm {
  PositionInputType type = PositionInputType::Degree;
  BasePositionSource source = BasePositionSource::None;
  std::string latitude;
  std::string longitude;
  std::string height;
  std::string posaveTimeout;
  std::string antennaHeight;
};

// The list elements to send, or the refusal to show.
struct BaseSaveCommands {
  std::string refusal;
  std::vector<std::string> elements;
};

BaseSaveCommands BuildBaseSaveCommands(const BaseSaveForm& form);

// The receiver reports the fixed height with the antenna height in it (the save adds them), so
// the dialog shows the marker height: the fixed height less the antenna height. Texts that are
// not numbers are shown as received.
std::string MarkerHeightText(const std::string& fixedHeight, const std::string& antennaHeight);
