#pragma once
// A script host that records every script and answers when a test says (or at once), and reads
// back the function and the arguments of the bridge's calls.

#include <deque>
#include <string>
#include <vector>

#include "stationdesk/views/IScriptHost.h"

class FakeScriptHost : public IScriptHost {
 public:
  struct Call {
    std::string function;
    std::vector<std::string> args;
    bool operator==(const Call&) const = default;
  };

  void RunScriptAsync(const std::string& script, Done done) override {
    scripts.push_back(script);
    pending.push_back(std::move(done));
    if (answerAtOnce) Answer(true, "ok:null");
  }

  // Answers the oldest script.
  void Answer(bool ok, const std::string& text) {
    Done done = std::move(pending.front());
    pending.pop_front();
    done(ok, text);
  }

  // The calls as (function, arguments), for scripts whose arguments hold no escapes.
  std::vector<Call> Calls() const {
    std::vector<Call> calls;
    for (const std::string& script : scripts) calls.push_back(Parse(script));
    return calls;
  }

  bool answerAtOnce = false;
  std::vector<std::string> scripts;
  std::deque<Done> pending;

 private:
  static std::string Between(const std::string& text, const std::string& from,
                             const std::string& to) {
    std::size_t start = text.find(from);
    if (start == std::string::npos) return {};
    start += from.size();
    return text.substr(start, text.find(to, start) - start);
  }

  static Call Parse(const std::string& script) {
    Call call{Between(script, "window[\"", "\"]"), {}};
    std::string list = Between(script, "var r=f(", ");return");
    std::size_t at = 0;
    while (at < list.size()) {
      std::size_t end = list.find('"', at + 1);
      call.args.push_back(list.substr(at + 1, end - at - 1));
      at = end + 2;
    }
    return call;
  }
};
