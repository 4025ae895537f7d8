/*
 * Keeps a copy of what the link code hands its sink, so that a test can look at it after the link
 * threads have moved on. Post and Send both end in Record, while repaints, boxes and summaries go
 * to lists of their own. One mutex guards all of this, and each append raises version_ and then
 * notifies changed_, which WaitFor sleeps on. The readers return copies made under the lock, so a
 * test may walk them while other threads go on recording.
 */
#include "tests/stationdesk/RecordingLinkSink.h"

#include "stationdesk/core/LinkContext.h"
#include "stationdesk/core/ReceiverState.h"

void RecordingLinkSink::Record(const LinkMessage& message, bool sent) {
  RecordedMessage r{message.target, message.id, message.wParam, message.lParam, sent, {}, {}, {},
                    message.shared};
  if (auto* text = message.PayloadAs<std::string>()) r.text = *text;
  if (auto* bytes = message.PayloadAs<std::vector<uint8_t>>()) r.bytes = *bytes;
  if (auto* block = message.PayloadAs<ConfigReplyBlock>())
    r.bytes.assign(block->begin(), block->end());
  // shared is an untyped pointer, so the id and wParam decide whether it points to a string. It is
  // followed only for a sent message, while Send is still running; for a posted one only the
  // address is kept.
  bool sentText = (message.id == WM_LINK_STATUS && message.wParam == -1) ||
                  (message.id == WM_OUTPUT_TEXT && message.wParam >= 0 && message.wParam <= 2);
  if (sent && sentText && message.shared) r.text = *static_cast<const std::string*>(message.shared);
  if (sent && message.id == WM_SNR_SIGNAL && message.shared) {
    auto* o = static_cast<const SignalObservation*>(message.shared);
    r.ints = {o->satellite, o->slot, o->cn0};
  }
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(r));
    ++version_;
  }
  changed_.notify_all();
}

bool RecordingLinkSink::Post(LinkMessage message) {
  Record(message, false);
  return true;
}

void RecordingLinkSink::Send(LinkMessage message) {
  std::function<void(const LinkMessage&)> handler;
  {
    // The handler is copied out and runs without the lock, so it may call this sink or block for
    // long while other threads record.
    std::lock_guard lock(mutex_);
    handler = onSend_;
  }
  if (handler) handler(message);
  // Recorded after the handler returns, so a waiting test sees a sent message only once it has
  // been handled.
  Record(message, true);
}

bool RecordingLinkSink::WindowExists(LinkTarget target) const {
  std::lock_guard lock(mutex_);
  return !missing_.count(target);
}

void RecordingLinkSink::RepaintPane(WatchPane pane) {
  {
    std::lock_guard lock(mutex_);
    repaints_.push_back(pane);
    ++version_;
  }
  changed_.notify_all();
}

void RecordingLinkSink::ShowMessageBox(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    boxes_.push_back(text);
    ++version_;
  }
  changed_.notify_all();
}

void RecordingLinkSink::UpdatePositionSummary(const NmeaSolution& solution) {
  {
    std::lock_guard lock(mutex_);
    summaries_.push_back(solution);
    ++version_;
  }
  changed_.notify_all();
}

std::vector<NmeaSolution> RecordingLinkSink::Summaries() const {
  std::lock_guard lock(mutex_);
  return summaries_;
}

void RecordingLinkSink::SetWindowMissing(LinkTarget target) {
  std::lock_guard lock(mutex_);
  missing_.insert(target);
}

void RecordingLinkSink::OnSend(std::function<void(const LinkMessage&)> handler) {
  std::lock_guard lock(mutex_);
  onSend_ = std::move(handler);
}

std::vector<RecordedMessage> RecordingLinkSink::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<RecordedMessage> RecordingLinkSink::Messages(unsigned id) const {
  std::vector<RecordedMessage> out;
  // Messages() takes the lock itself; holding mutex_ here would lock it twice.
  for (auto& m : Messages())
    if (m.id == id) out.push_back(m);
  return out;
}

std::vector<std::string> RecordingLinkSink::Texts(OutputKind kind) const {
  std::vector<std::string> out;
  for (auto& m : Messages(WM_OUTPUT_TEXT))
    if (m.wParam == static_cast<int64_t>(kind)) out.push_back(m.text);
  return out;
}

std::vector<WatchPane> RecordingLinkSink::Repaints() const {
  std::lock_guard lock(mutex_);
  return repaints_;
}

std::vector<std::string> RecordingLinkSink::Boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

bool RecordingLinkSink::WaitFor(std::function<bool(const RecordingLinkSink&)> condition,
                                std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      // The version is read before the condition is tested. An append between the test and the
      // wait makes version_ differ from seen, so the wait ends at once instead of missing it.
      seen = version_;
    }
    if (condition(*this)) return true;
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, deadline, [&] { return version_ != seen; })) {
      // The condition calls readers that lock mutex_, so it must run unlocked, here for the last
      // time after the deadline.
      lock.unlock();
      return condition(*this);
    }
  }
}

void RecordingLinkSink::Clear() {
  // The missing windows and the send handler stay in force; only the recorded lists are emptied.
  std::lock_guard lock(mutex_);
  messages_.clear();
  repaints_.clear();
  boxes_.clear();
  summaries_.clear();
}
