/*
 * Judges a file by its first line alone: FirstLineOf reads it, RinexKindOfFirstLine parses it, and
 * a line it cannot place counts as no.
 */
#include "stationdesk/core/gnss/RinexFileKind.h"

#include "stationdesk/core/gnss/FileKind.h"

bool SaysRinexObservation(std::string_view firstLine) {
  const std::optional<RinexKind> kind = RinexKindOfFirstLine(firstLine);
  return kind && kind->type == RinexFileType::Observation;
}

bool IsRinexObservationFile(const std::string& path) {
  return SaysRinexObservation(FirstLineOf(path));
}
