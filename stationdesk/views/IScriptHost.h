#pragma once
// What the page-script bridge needs of a loaded page: a place that runs script text. The web
// view binds it to its browser engine; tests use a recording fake.

#include <functional>
#include <string>

class IScriptHost {
 public:
  // ok false: the script could not run; text: the script's string value, or why it failed.
  using Done = std::function<void(bool ok, const std::string& text)>;

  virtual ~IScriptHost() = default;
  // Runs later, on the window thread, strictly in the order queued; done is called once each.
  virtual void RunScriptAsync(const std::string& script, Done done) = 0;
};
