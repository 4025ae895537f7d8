#pragma once
// Message bodies of the receiver binary log. Each handler gets the body through the checked
// reader, its length already checked against the table's minimum.

#include "obsmill/InputDecoderState.h"

#include <optional>
#include "obsmill/LogBodyReader.h"

inline constexpr uint32_t kLogHeaderLength = 28;

// Checks and dispatches the frame held in the state's frame buffer.
DecodeResult DecodeReceiverLogMessage(InputDecoderState& state);

using ReceiverLogHandler = DecodeResult (*)(InputDecoderState& state, const LogBodyReader& body);

struct ReceiverLogMessage {
  uint16_t id;
  const char* name;
  uint32_t minBody;  // bytes
  DecodeResult resultWhenShort;
  ReceiverLogHandler handler;  // null: known, ignored
  bool needsWeek;              // dropped while the header's week is 0
};

// The dispatch table, one row per message id, ascending ids.
const ReceiverLogMessage* ReceiverLogMessages(size_t& count);
const ReceiverLogMessage* FindReceiverLogMessage(uint16_t id);

DecodeResult DecodeRange(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeRangeCmp(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeMarkTime(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeBestPos(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeBestXyz(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeVersion(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeAntennaInfo(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeIonUtc(InputDecoderState& state, const LogBodyReader& body);

// Ephemerides (ReceiverLogEphemeris.cpp).
DecodeResult DecodeGpsEphemeris(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeQzssEphemeris(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeBdsEphemeris1047(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeBdsEphemeris(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeGalEphemeris1309(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeGloEphemeris(InputDecoderState& state, const LogBodyReader& body);
DecodeResult DecodeRawGpsSubframes(InputDecoderState& state, const LogBodyReader& body);

// Stores a GPS, BDS or QZSS record unless it repeats the stored one (same satellite and toe);
// setsWeek makes it the data's current week while that is still unknown.
DecodeResult StoreKeplerEphemeris(InputDecoderState& state, const KeplerEphemeris& eph,
                                  bool setsWeek);
// Stores a GLONASS record in its slot unless it repeats the stored one (same satellite, health
// and tb within a second); setsWeek as above.
DecodeResult StoreGloEphemeris(InputDecoderState& state, int slot, const GloEphemeris& eph,
                               bool setsWeek);

// Reference for 10-bit GPS weeks: the message's own week when it has one (0: none), else the
// data's current week, else the PC clock; none without any of them.
std::optional<int> ReferenceWeek(const InputDecoderState& state, uint32_t messageWeek);
// A GPS LNAV subframe: ten 24-bit words without their parity.
inline constexpr size_t kLnavSubframeBytes = 30;
// GPS LNAV subframes 1-3 (ten 24-bit words each, no parity) into a record; false when the
// subframe ids are not 1, 2, 3. week10 gets the 10-bit week.
bool DecodeGpsLnavSubframes(const uint8_t* sf1, const uint8_t* sf2, const uint8_t* sf3,
                            KeplerEphemeris& eph, int& week10);

// Receiver PRN to satellite number under the state's mapping flag.
int MapReceiverPrn(const InputDecoderState& state, int system, int prn);
