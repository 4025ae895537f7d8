#pragma once
// What a conversion reads. The converter dialog's list shows the first seven; the tagged log and
// CMR are reached only from code that names them.

enum class SourceFormat {
  kUbx,               // "Altiva KR210": UBX frames
  kKr230,             // receiver log, PRN mapping A
  kRtcm3,             // needs an approximate start time
  kKr260,             // receiver log, PRN mapping A
  kKr360DualAntenna,  // receiver log, PRN mapping A, second-antenna file
  kKl490,             // receiver log, PRN mapping B
  kMirel,             // receiver log, PRN mapping B, three frequency slots
  kTaggedLog,         // rover and embedded base observations
  kCmr,               // GPS only
};
