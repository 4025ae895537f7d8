#pragma once
// The map's track-dot images "st0.png" to "st9.png": 2 by 2 pixels in the trajectory colour of
// each GGA quality.

#include <string>

#include "stationdesk/core/AppSettings.h"

// The ColourTable index of the dot colour of GGA quality 0 to 9.
int MarkerColourIndex(int quality);

// Writes all ten images into folder (made when missing). False when one could not be written.
bool WriteTrackMarkerImages(const ColourTable& colours, const std::string& folder);
// At start-up: writes the images that are missing, so a fresh folder has its dots.
bool EnsureTrackMarkerImages(const ColourTable& colours, const std::string& folder);
