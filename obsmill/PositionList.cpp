/*
 * Writes the decoder state's station data out as text: a position line, and a rewrite of four
 * header records. The rewrite seeks back to the offset kept in receiverLine and overwrites bytes
 * in place, so each record must keep the length it had.
 */
#include "obsmill/PositionList.h"

#include "obsmill/GnssTime.h"
#include "obsmill/TextFormat.h"

int WritePosLine(std::ostream& out, const InputDecoderState& state) {
  const std::optional<GpsWeekTime> now = CurrentTime(state);
  if (!now) return 0;
  const CalendarTime c = GpsWeekToCalendar(now->week, now->seconds, CalendarRounding::kHundredths);
  const StationInfo& s = state.station;
  out << Format("%04d %10.3f %04d %02d %02d %02d %02d %6.3f %14.4f%14.4f%14.4f\n", now->week,
                now->seconds, c.year, c.month, c.day, c.hour, c.minute, c.seconds,
                ClampToFixed14(s.x), ClampToFixed14(s.y), ClampToFixed14(s.z));
  return 1;
}

int PatchObsHeaderStation(std::ostream& out, const ObsHeaderLayout& layout,
                          const InputDecoderState& state, RinexOptions& options) {
  // A negative offset means no place to patch; the stream and the options stay untouched.
  if (layout.receiverLine < 0) return 0;
  const StationInfo& s = state.station;
  // Sources that name no antenna keep the header's own antenna type.
  const std::string antennaType = s.antennaType.empty() ? options.antennaType : s.antennaType;
  options.approxPosition = {s.x, s.y, s.z};
  // Kept so that later output goes on from here and not over the records behind the header.
  const std::streampos resume = out.tellp();
  out.seekp(layout.receiverLine);
  // Four fields of 20 columns; the .20 precision cuts longer texts, which would otherwise spill
  // into the next record.
  out << Format("%-20.20s%-20.20s%-20.20s%-20s\n", PrintableAscii(s.receiverNumber).c_str(),
                PrintableAscii(s.receiverType).c_str(), PrintableAscii(s.receiverVersion).c_str(),
                "REC # / TYPE / VERS");
  const std::string antennaNumber =
      s.antennaNumber.empty() ? options.antennaNumber : PrintableAscii(s.antennaNumber);
  out << AntennaTypeRecord(antennaNumber, antennaType, options.radome) << "\n";
  out << Format("%14.4f%14.4f%14.4f%-18s%-20s\n", ClampToFixed14(s.x), ClampToFixed14(s.y),
                ClampToFixed14(s.z), "", "APPROX POSITION XYZ");
  out << Format("%14.4f%14.4f%14.4f%-18s%-20s\n", ClampToFixed14(s.antennaHeight),
                ClampToFixed14(options.antennaDelta[1]), ClampToFixed14(options.antennaDelta[2]),
                "", "ANTENNA: DELTA H/E/N");
  out.seekp(resume);
  return 1;
}
