#pragma once
// One whole conversion of a recording into RINEX observation, navigation and position files.

#include "obsmill/ConversionRequest.h"

// Runs the conversion the request describes. leap carries the leap seconds from one run of a
// batch to the next; progress may be null.
ConversionResult ConvertRecording(const ConversionRequest& request, LeapSecondCarry& leap,
                                  ConversionProgress* progress);
