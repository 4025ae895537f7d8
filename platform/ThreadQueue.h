#pragma once
// A thread with its own message queue, standing for a thread that is sent thread messages (the
// file-writer thread): messages are handled in order on that thread until it is told to quit.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ManualResetEvent.h"
#include "platform/MessagePayload.h"

namespace platform {

class ThreadQueue {
 public:
  // Runs on the queue's thread for each message; returning false ends the thread, as PostQuit
  // does.
  using Handler = std::function<bool(Message& message)>;

  // Starts the thread at once.
  explicit ThreadQueue(Handler handler);
  // Quits (after the messages already queued) and joins.
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // Queues a message; false once the thread has quit or been told to, and the payload is freed.
  bool Post(uint32_t id, uintptr_t wParam = 0, std::unique_ptr<MessagePayload> payload = nullptr);

  // The thread handles what is queued so far, then ends. Later posts are refused.
  void PostQuit();

  // Set when the thread has ended, for bounded waits (ManualResetEvent::WaitForAny).
  const ManualResetEvent& Finished() const { return finished_; }

  // Waits for the thread to end; it must have been told to quit.
  void Join();

 private:
  void Run();

  Handler handler_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Message> messages_;
  bool quitPosted_ = false;
  bool ended_ = false;
  ManualResetEvent finished_;
  std::thread thread_;
};

}  // namespace platform
