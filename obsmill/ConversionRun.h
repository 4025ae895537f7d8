#pragma once
// One whole conversion of a recording into RINEX observation, navigation and position files.

#include "obsmill/ConversionRequest.h"
#include "platform/Clock.h"

// Runs the conversion the request describes. leap carries the leap seconds from one run of a
// batch to the next; progress may be null. The clock gives the time the headers print (PGM /
// RUN BY / DATE) and the time of data that carries no week or year of its own.
ConversionResult ConvertRecording(const ConversionRequest& request, LeapSecondCarry& leap,
                                  ConversionProgress* progress, const platform::Clock& clock);
