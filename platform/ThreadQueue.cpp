#include "platform/ThreadQueue.h"

namespace platform {

ThreadQueue::ThreadQueue(Handler handler)
    : handler_(std::move(handler)), thread_([this] { Run(); }) {}

ThreadQueue::~ThreadQueue() {
  PostQuit();
  Join();
}

bool ThreadQueue::Post(uint32_t id, uintptr_t wParam, std::unique_ptr<MessagePayload> payload) {
  {
    std::lock_guard lock(mutex_);
    if (quitPosted_ || ended_) return false;
    messages_.push_back(Message{id, wParam, std::move(payload)});
    // Under the lock: once the message is handled, the queue's owner may destroy the queue.
    queued_.notify_one();
  }
  return true;
}

void ThreadQueue::PostQuit() {
  {
    std::lock_guard lock(mutex_);
    quitPosted_ = true;
    queued_.notify_one();
  }
}

void ThreadQueue::Join() {
  if (thread_.joinable()) thread_.join();
}

void ThreadQueue::Run() {
  for (;;) {
    Message message;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return !messages_.empty() || quitPosted_; });
      if (messages_.empty()) break;
      message = std::move(messages_.front());
      messages_.pop_front();
    }
    if (!handler_(message)) break;
  }
  std::deque<Message> undelivered;
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    undelivered.swap(messages_);
  }
  // Their payloads are freed here, on the thread, after the lock.
  undelivered.clear();
  finished_.Set();
}

}  // namespace platform
