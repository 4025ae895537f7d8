#pragma once
// WGS-84 positions shifted to the datums of the map services: GCJ-02 (the offset datum of the
// Chinese map services) and BD-09 on top of it. All angles in degrees.

#include <string_view>

class ChinaRegion;

// GCJ02OPT.
enum Gcj02Mode : int {
  Gcj02Auto = 0,  // shift only inside the China region
  Gcj02Never = 1,
  Gcj02Always = 2,
};

// "0" gives Auto, "1" Never, any other text Always.
Gcj02Mode Gcj02ModeFromText(std::string_view text);

// The process's live mode (Auto until set); the preferences change it while the program runs.
void SetGcj02Mode(Gcj02Mode mode);
Gcj02Mode CurrentGcj02Mode();

// The two series of the shift, x = longitude - 105, y = latitude - 35.
double Gcj02TransformLat(double x, double y);
double Gcj02TransformLon(double x, double y);

// With the process's live mode and China region.
void WgsToGcj02(double latitude, double longitude, double& outLatitude, double& outLongitude);
// With a given mode and region (null: the box alone decides in the automatic mode).
void WgsToGcj02(Gcj02Mode mode, const ChinaRegion* region, double latitude, double longitude,
                double& outLatitude, double& outLongitude);

// WGS-84 in, BD-09 out (GCJ-02 when skipBd09 is set); longitude first on the way out.
void Gcj02ToBd09(bool skipBd09, double latitude, double longitude, double& outLongitude,
                 double& outLatitude);
