#pragma once
// The position and antenna commands of the base dialog's Config&Save, from the texts of its
// controls, and the height the dialog shows after a read-back. Every field is one number in its
// range, or the save is refused with a message naming the field.

#include <optional>
#include <string>
#include <vector>

#include "stationdesk/config/FieldNumbers.h"

enum class BasePositionSource { None, Fixed, Averaging };

// What the last read-back put into the fields, in degrees, and the source it checked.
struct BaseShownTexts {
  std::string latitude;
  std::string longitude;
  std::string height;
  std::string posaveTimeout;
  std::string antennaHeight;
  BasePositionSource source = BasePositionSource::None;
  // False while a read-back asked for since has not come: the receiver may hold other settings
  // than the fields show, so only a field the user changed goes out.
  bool current = true;
};

struct BaseSaveForm {
  AngleForm type = AngleForm::Degrees;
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

// shown: what the last read-back put into the fields. A field that still shows the receiver's own
// text is not judged by its range: it need only be one number (so it cannot change a command's
// arguments) and goes out as the receiver holds it.
BaseSaveCommands BuildBaseSaveCommands(const BaseSaveForm& form,
                                       const std::optional<BaseShownTexts>& shown = std::nullopt);

// The receiver reports the fixed height with the antenna height in it (the save adds them), so
// the dialog shows the marker height: the fixed height less the antenna height. Texts that are
// not numbers are shown as received.
std::string MarkerHeightText(const std::string& fixedHeight, const std::string& antennaHeight);
