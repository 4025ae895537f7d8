#pragma once
// The environment a child program is started with: usually a copy of ours with a variable set
// or removed (STXID for the converter), passed explicitly instead of changing our own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Environment {
 public:
  // An empty environment.
  Environment() = default;
  // A copy of this process's environment as it is now.
  static Environment Current();

  // Replaces the variable or adds it at the end. False for a name that cannot be one
  // (empty or with '=').
  bool Set(std::string_view name, std::string_view value);
  void Unset(std::string_view name);
  std::optional<std::string> Get(std::string_view name) const;

  // "NAME=value" entries, as execve takes them.
  const std::vector<std::string>& Entries() const { return entries_; }

 private:
  std::vector<std::string>::iterator Find(std::string_view name);

  std::vector<std::string> entries_;
};

}  // namespace platform
