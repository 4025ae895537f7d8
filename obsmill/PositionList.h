#pragma once
// The position list and the end-of-run patch of the observation header's station lines.

#include "obsmill/InputDecoderState.h"
#include "obsmill/RinexObsWriter.h"
#include "obsmill/RinexOptions.h"

#include <ostream>

// One line per station-information result: time of the message and the station position.
int WritePosLine(std::ostream& out, const InputDecoderState& state);

// Rewrites REC # / TYPE / VERS, ANT # / TYPE, APPROX POSITION XYZ and ANTENNA: DELTA H/E/N in
// place; the options' approximate position becomes the station position.
int PatchObsHeaderStation(std::ostream& out, const ObsHeaderLayout& layout,
                          const InputDecoderState& state, RinexOptions& options);
