#include "platform/Environment.h"

#include <unistd.h>

#include <algorithm>

namespace platform {
namespace {

bool NamesVariable(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

}  // namespace

Environment Environment::Current() {
  Environment copy;
  for (char** entry = environ; entry && *entry; ++entry) copy.entries_.emplace_back(*entry);
  return copy;
}

std::vector<std::string>::iterator Environment::Find(std::string_view name) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [name](const std::string& entry) { return NamesVariable(entry, name); });
}

bool Environment::Set(std::string_view name, std::string_view value) {
  if (name.empty() || name.find('=') != std::string_view::npos) return false;
  std::string entry = std::string(name) + "=" + std::string(value);
  if (auto found = Find(name); found != entries_.end()) {
    *found = std::move(entry);
  } else {
    entries_.push_back(std::move(entry));
  }
  return true;
}

void Environment::Unset(std::string_view name) {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(),
                     [name](const std::string& entry) { return NamesVariable(entry, name); }),
      entries_.end());
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  for (const std::string& entry : entries_) {
    if (NamesVariable(entry, name)) return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace platform
