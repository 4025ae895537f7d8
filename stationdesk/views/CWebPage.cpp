#include "stationdesk/views/CWebPage.h"

#include "stationdesk/views/IScriptHost.h"
#include "stationdesk/views/ScriptCall.h"

struct CWebPage::Shared {
  std::string lastError;
  std::function<void(const std::string&)> failureHandler;
};

namespace {

constexpr const char* kErrorPrefix = "JSCall Error:\n";

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CWebPage::CWebPage() : shared_(std::make_shared<Shared>()) {}

CWebPage::~CWebPage() = default;

bool CWebPage::SetDocument(IScriptHost* document) {
  if (!document) {
    SetError("NULL pointer");
    return false;
  }
  document_ = document;
  return true;
}

void CWebPage::ReleaseDocument() {
  document_ = nullptr;
}

void CWebPage::SetError(const std::string& text) {
  shared_->lastError = kErrorPrefix + text;
}

std::string CWebPage::LastError() const {
  return shared_->lastError;
}

void CWebPage::SetFailureHandler(std::function<void(const std::string& name)> handler) {
  shared_->failureHandler = std::move(handler);
}

bool CWebPage::CallScriptFunction(const std::string& name) {
  return CallScriptFunction(name, {});
}

bool CWebPage::CallScriptFunction(const std::string& name, const std::vector<std::string>& args,
                                  CallDone done) {
  if (!document_) {
    SetError("NULL pointer");
    SetError("Cannot GetScript");
    return false;
  }
  std::optional<std::string> script = BuildScriptCall(name, args);
  if (!script) {
    SetError(std::string(kUnknownNameText));
    return false;
  }
  std::weak_ptr<Shared> weak = shared_;
  document_->RunScriptAsync(*script,
                            [weak, name, done = std::move(done)](bool ok, const std::string& text) {
                              std::string result;
                              std::string error;
                              bool failed = true;
                              if (!ok) {
                                error = text;
                              } else if (StartsWith(text, kScriptOkPrefix)) {
                                result = text.substr(kScriptOkPrefix.size());
                                failed = false;
                              } else if (StartsWith(text, kScriptErrorPrefix)) {
                                error = text.substr(kScriptErrorPrefix.size());
                              } else {
                                error = "Unexpected script result.";
                              }
                              if (std::shared_ptr<Shared> shared = weak.lock(); shared && failed) {
                                shared->lastError = kErrorPrefix + error;
                                if (shared->failureHandler) shared->failureHandler(name);
                              }
                              if (done) done(!failed, result);
                            });
  return true;
}
