#pragma once
// What a file dropped on the dialog is taken for.

#include <string>

enum class DroppedFileRole { Rinex, Gga, Other };

// A name ending in 'o' or 'O', or a first line that says so, is a RINEX observation file; one
// containing ".nmea", or whose
// content holds GGA sentences, is the GGA track; anything else may only become the output.
DroppedFileRole ClassifyDroppedFile(const std::string& path);
