#pragma once
// Obsmill's one-byte satellite numbering and what hangs off it.

#include "obsmill/ObsTypes.h"

// System of a satellite number and its PRN (GPS/BDS/Galileo/QZSS PRN, GLONASS slot); 0 and
// prn 0 outside 1-162.
int SatelliteToSystem(int satellite, int& prn);
int SatelliteToSystem(int satellite);

// System PRN (QZSS 193-199) to satellite number, 0 when outside the system's range.
int SystemPrnToSatellite(int systemBit, int prn);

// Receiver PRNs of the binary log. Mapping A: source formats 1, 3, 4; mapping B: 5, 6 and the
// tagged log. Each result is checked against the system's own range: 0 when it falls outside.
int ReceiverPrnToSatellite(int systemBit, int prn);
int ReceiverPrnToSatelliteAlt(int systemBit, int prn);

// Record index of the satellite in the epoch (adding it when absent), -1 when the epoch is full.
int FindOrAddSatellite(ObsEpoch& epoch, int satellite, double time);

// Wavelength in metres of a satellite's slot, 0 when it has none. gloChannel 0 takes the slot's
// default channel.
double CarrierWavelength(int satellite, int slot, int gloChannel);

// Wavelength in metres of a Galileo signal by its ObsCode's band (E1, E5a, E5b, E5, E6), 0 for
// a code of no Galileo band. The slots do not tell it: up to three of five bands share them.
double GalileoWavelength(int code);

// The frequency channel a GLONASS slot (1-24) has when a recording does not tell it.
int DefaultGloChannel(int slot);

// Order in which an epoch lists its satellites: GPS, BDS (BDS-3 after the older numbers),
// GLONASS, Galileo, QZSS.
int ListingOrder(int satellite);

// RINEX system letter of a system bit, ' ' for none.
char SystemLetter(int systemBit);

inline constexpr double kSpeedOfLight = 299792458.0;
