#pragma once
// RINEX navigation files: GPS "n", GLONASS "g", Galileo "l", QZSS "q", BeiDou "c" and the mixed
// "p" file. The caller owns the seekable streams; the ionosphere and leap-second lines are
// patched in place.

#include "obsmill/InputDecoderState.h"
#include "obsmill/RinexOptions.h"

#include <istream>
#include <ostream>
#include <string>

enum class NavFileKind { kGps, kGlonass, kGalileo, kQzss, kBds, kMixed };

struct NavHeaderLayout {
  std::streamoff ionLine = -1;      // first of the two ionosphere lines
  std::streamoff leapLine = -1;     // LEAP SECONDS
  std::streamoff ionInsertAt = -1;  // where the ionosphere lines go when the header has none
};

// 19 characters: " 0.123450000000E+04" / "-0.123000000000E-04".
std::string FormatRinexDouble(double value);

NavHeaderLayout WriteNavHeader(NavFileKind kind, std::ostream& out, const InputDecoderState& state,
                               const RinexOptions& options);

// The record of the state's last-ephemeris satellite when it belongs to the file's system (any
// system for the mixed file); 1 written, 0 not.
int WriteNavRecord(NavFileKind kind, std::ostream& out, const InputDecoderState& state,
                   const RinexOptions& options);

// Whether the state's last ephemeris can be written at all: a value of no orbit (non-finite, or
// too large for a two-digit exponent) or an epoch outside the calendar's years would leave the
// record's columns, so such a record is left out of every file (WriteNavRecord writes nothing).
bool NavRecordFits(const InputDecoderState& state);
// Whether the ionosphere coefficients fit the header's fields; the header keeps its lines
// otherwise.
bool IonosphereFits(const InputDecoderState& state);

// The navigation file that takes a satellite's records, false for none.
bool NavKindOfSatellite(int satellite, NavFileKind& kind);

// Writes the ionosphere coefficients into the GPS header: over its lines, or inserted after the
// PGM line when the header was written before any were known.
void PatchGpsNavIono(std::iostream& out, NavHeaderLayout& layout, const InputDecoderState& state,
                     const RinexOptions& options);
void PatchGloNavLeap(std::ostream& out, const NavHeaderLayout& layout,
                     const InputDecoderState& state);
