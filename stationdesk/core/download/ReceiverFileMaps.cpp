#include "stationdesk/core/download/ReceiverFileMaps.h"

namespace {

const std::string* Find(const std::map<std::string, std::string>& map, const std::string& key) {
  auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

std::string ReceiverFileMaps::LocalNameOf(const std::string& receiverName) const {
  platform::ReaderWriterLock::Shared shared(lock_);
  const std::string* alias = Find(aliasByReceiverName_, receiverName);
  // An alias that did not make a local name leaves the receiver's own name.
  return alias && !alias->empty() ? *alias : receiverName;
}

std::string ReceiverFileMaps::ReceiverNameOf(const std::string& localName) const {
  platform::ReaderWriterLock::Shared shared(lock_);
  const std::string* name = Find(receiverNameByAlias_, localName);
  return name ? *name : localName;
}

std::optional<std::string> ReceiverFileMaps::AliasOf(const std::string& receiverName) const {
  platform::ReaderWriterLock::Shared shared(lock_);
  const std::string* alias = Find(aliasByReceiverName_, receiverName);
  if (!alias || alias->empty()) return std::nullopt;
  return *alias;
}

std::string ReceiverFileMaps::StationIdOf(const std::string& receiverName) const {
  platform::ReaderWriterLock::Shared shared(lock_);
  const std::string* id = Find(stationIdByReceiverName_, receiverName);
  return id ? *id : std::string();
}

bool ReceiverFileMaps::HasAttributes(const std::string& receiverName) const {
  platform::ReaderWriterLock::Shared shared(lock_);
  return Find(aliasByReceiverName_, receiverName) || Find(stationIdByReceiverName_, receiverName);
}

void ReceiverFileMaps::SetAlias(const std::string& receiverName, const std::string& localName) {
  platform::ReaderWriterLock::Exclusive exclusive(lock_);
  aliasByReceiverName_[receiverName] = localName;
  if (!localName.empty()) receiverNameByAlias_[localName] = receiverName;
}

void ReceiverFileMaps::SetStationId(const std::string& receiverName, const std::string& stationId) {
  platform::ReaderWriterLock::Exclusive exclusive(lock_);
  stationIdByReceiverName_[receiverName] = stationId;
}

void ReceiverFileMaps::ForgetAttributes(const std::string& receiverName) {
  platform::ReaderWriterLock::Exclusive exclusive(lock_);
  auto alias = aliasByReceiverName_.find(receiverName);
  if (alias != aliasByReceiverName_.end()) {
    auto back = receiverNameByAlias_.find(alias->second);
    if (back != receiverNameByAlias_.end() && back->second == receiverName)
      receiverNameByAlias_.erase(back);
    aliasByReceiverName_.erase(alias);
  }
  stationIdByReceiverName_.erase(receiverName);
}

std::string ReceiverFileMaps::EditStationId(const std::string& fileName, std::string newId,
                                            bool store) {
  platform::ReaderWriterLock::Exclusive exclusive(lock_);
  const std::string* mapped = Find(receiverNameByAlias_, fileName);
  std::string receiverName = mapped ? *mapped : fileName;
  std::string& oldId = stationIdByReceiverName_[receiverName];
  if (oldId.empty() && newId.empty()) return {};
  if (newId.empty()) newId.assign(1, '-');
  if (newId == oldId || !store) return {};
  oldId = newId;
  return "filestxid " + receiverName + " " + newId + "\r\n";
}
