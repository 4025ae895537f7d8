#pragma once
// Streams of a receiver's port built from real frames: UBX and RTCM 3 frames, receiver binary
// frames and NMEA sentences of recordings under tests/fixtures, with the receiver's ASCII logs and
// replies between them.

#include <string>
#include <vector>

#include "tests/stationdesk/FrameFixtures.h"

namespace fixtures {

// A $GNGGA sentence of the ZED-F9P NMEA recording.
inline constexpr const char* kGngga =
    "$GNGGA,003956.00,4552.65403,S,17030.00668,E,1,12,0.64,14.2,M,1.8,M,,*56";
// Two logs of a receiver's own ASCII recording (gavlab PropakWithGlonass.ASC).
inline constexpr const char* kRealPositionLog =
    "#BESTPOSA,COM1,0,40.0,FINESTEERING,1687,423996.000,00000000,6145,5587;SOL_COMPUTED,SINGLE,"
    "32.59532811063,-85.29565549971,203.5659,-29.2000,WGS84,1.2855,1.4367,2.4617,\"\",0.000,"
    "0.000,19,19,0,0,0,06,00,33*ac869e9f";
inline constexpr const char* kRealVersionLog =
    "#VERSIONA,COM1,0,40.0,FINESTEERING,1687,424086.933,00000000,3681,5587;1,GPSCARD,"
    "\"L12LGRV\",\"DAB06210079\",\"OEMV3G-3.01-2T2\",\"3.701\",\"3.000\",\"2010/Apr/29\","
    "\"16:11:14\"*d893787f";

// The heading log (heading 75.566444397 degrees) and the averaging log (on, 0.01 m, RTK), with
// their CRC-32.
std::string HeadingLog();
std::string AveragingLog();

// The first UBX frame of the ZED-F9P recording that holds no line feed.
Bytes RealUbxFrame();
// Its first RXM-SFRBX frame with three payload bytes changed so that it ends 0a 3c 5a ("\n<Z").
Bytes SfrbxFrameEndingLessThanZ();
bool UbxChecksumHolds(const Bytes& frame);
// The first 20 bytes of a real RTCM 3 frame of more than 200 bytes.
Bytes CutRtcm3Frame();
// Two real RTCM 3 frames in a row and a third with one byte changed: the stream kind is known.
Bytes CorruptedRtcm3Stream();
// The first receiver binary frame of a real recording, and its 28-byte header claiming 1500 bytes
// in all, with nothing after it.
Bytes RealReceiverFrame();
Bytes CutReceiverFrame();
// The sentences of the recording's first epoch (RMC up to the next RMC), and them as a stream.
std::vector<std::string> EpochSentences();
std::string EpochText();

}  // namespace fixtures
