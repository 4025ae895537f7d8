#pragma once
// Calls a function of the script of the page shown in a web view, by name and with text
// arguments, and keeps the last error as text. The calls are queued and run in order on the
// window thread; a call's own failure in the page comes back later, by its completion.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IScriptHost;

class CWebPage {
 public:
  // ok false: the call failed (its error is then the last error); result: the function's return
  // value as JSON.
  using CallDone = std::function<void(bool ok, const std::string& result)>;

  CWebPage();
  virtual ~CWebPage();
  CWebPage(const CWebPage&) = delete;
  CWebPage& operator=(const CWebPage&) = delete;

  // The page to call (the host must outlive its use here); null is refused with "NULL pointer".
  bool SetDocument(IScriptHost* document);
  // Back to no page, as after a failed load.
  void ReleaseDocument();
  bool HasDocument() const { return document_ != nullptr; }

  // False at once without a page or with a name that is not an identifier; otherwise the call
  // is queued and true returned, and done (when given) follows with the call's outcome.
  bool CallScriptFunction(const std::string& name, const std::vector<std::string>& args,
                          CallDone done = {});
  bool CallScriptFunction(const std::string& name);

  // "JSCall Error:\n" followed by text becomes the last error.
  void SetError(const std::string& text);
  std::string LastError() const;

  // Called after each queued call that failed in the page, with the function's name.
  void SetFailureHandler(std::function<void(const std::string& name)> handler);

 private:
  struct Shared;
  IScriptHost* document_ = nullptr;
  // Kept apart so that a completion arriving after this object is gone finds nothing to touch.
  std::shared_ptr<Shared> shared_;
};
