#pragma once
// Receiver file names, their local aliases and their station ids, guarded by
// ReceiverStateLock: lookups take the shared side and never insert; changes take the exclusive
// side.

#include <map>
#include <optional>
#include <string>

#include "platform/ReaderWriterLock.h"

class ReceiverFileMaps {
 public:
  explicit ReceiverFileMaps(platform::ReaderWriterLock& receiverStateLock)
      : lock_(receiverStateLock) {}

  // The local file name of a receiver file: its alias, else the receiver name itself.
  std::string LocalNameOf(const std::string& receiverName) const;
  // The receiver name of a local file name, else the name itself.
  std::string ReceiverNameOf(const std::string& localName) const;
  std::optional<std::string> AliasOf(const std::string& receiverName) const;
  // The station id of a receiver file ("-" or empty: none).
  std::string StationIdOf(const std::string& receiverName) const;
  // The name has an alias or a station id (its ".attr" file is then not listed).
  bool HasAttributes(const std::string& receiverName) const;

  void SetAlias(const std::string& receiverName, const std::string& localName);
  void SetStationId(const std::string& receiverName, const std::string& stationId);
  // A file the receiver lists again: its alias and station id are only what this listing's
  // "<attr " lines say, so nothing kept from an earlier listing (or receiver) names or marks it.
  void ForgetAttributes(const std::string& receiverName);

  // The station-id editor's change: under the exclusive side, the receiver name of the row's
  // file and its old id are found; a changed id is stored when store is set. Returns the
  // "filestxid" command to send, or an empty text when nothing changed.
  std::string EditStationId(const std::string& fileName, std::string newId, bool store);

 private:
  platform::ReaderWriterLock& lock_;
  std::map<std::string, std::string> aliasByReceiverName_;
  std::map<std::string, std::string> receiverNameByAlias_;
  std::map<std::string, std::string> stationIdByReceiverName_;
};
