/*
 * Runs a download over a serial link with three kinds of work kept apart: a pump thread feeds
 * received lines to the line handler, a writer queue runs the file writer, and a window queue runs
 * the controller. The download code reaches the last two through Post, which picks the queue by
 * the message's target. What the window thread sees is recorded under one mutex, and WaitFor lets
 * a test block until those records satisfy it. Connect has to succeed before anything flows.
 */
#include "tests/stationdesk/DownloadRig.h"

#include <string_view>

DownloadRig::DownloadRig(std::string downloadFolder, std::string settingsFile)
    : downloadFolder_(std::move(downloadFolder)) {
  recording_.enabled = false;
  context.sink = this;
  context.clock = &clock;
  context.maps = &maps;
  context.queue = &queue;
  context.link = this;
  context.unlinkEchoEvent = &unlinkEcho;
  context.downloadFolder = [this] { return downloadFolder_; };
  context.options.blockTexts = false;
  downloadWriter_ = std::make_unique<CDownloadWriter>(context);
  fileWriter_ =
      std::make_unique<CFileWriter>(clock, std::move(settingsFile), 8, connection_, recording_);
  fileWriter_->SetDownload(downloadWriter_.get());
  lines_ = std::make_unique<CDownloadLineHandler>(context);
  table_.SetHandler(LogDownloadBlock, lines_->LinkSide().BlockHandler());
  controller_ = std::make_unique<DownloadController>(context, view, deleteIdle);
  // Both queues come last because their handlers dereference fileWriter_ and controller_, which
  // must be set before a message can arrive.
  writerQueue_ = std::make_unique<platform::ThreadQueue>(
      [this](platform::Message& message) { return fileWriter_->Handle(message); });
  windowQueue_ = std::make_unique<platform::ThreadQueue>([this](platform::Message& message) {
    HandleWindowMessage(message);
    return true;
  });
}

DownloadRig::~DownloadRig() {
  // The link ends first, since its callbacks and the pump still post to both queues; only then is
  // each queue told to quit and joined.
  Disconnect();
  writerQueue_->PostQuit();
  writerQueue_->Join();
  windowQueue_->PostQuit();
  windowQueue_->Join();
}

bool DownloadRig::Connect(const std::string& portPath, int baud) {
  LinkContext link = LinkContextOn(*this, receiverState, recording_, table_, clock);
  link.codecs = &codecs_;
  link.connection = &connection_;
  link.showFrameTexts = false;
  // As the programs do when a link ends: the open download file becomes a partial file.
  link.linkEnded = [this] { writerQueue_->Post(WM_WRITER_CLOSE_FILES); };
  link.lineCompleted = [this](std::string_view line) { lines_->OnLineFromLink(line); };
  serial_ = std::make_unique<CSerialConnection>(link, portPath, baud);
  if (!serial_->Open()) return false;
  pumpStop_ = false;
  // Assigning to a std::thread that is still joinable ends the program, so Disconnect must come
  // between two successful Connects.
  pump_ = std::thread([this] { Pump(); });
  return true;
}

void DownloadRig::Disconnect() {
  pumpStop_ = true;
  // The pump uses serial_, so it is joined before the connection is stopped. Without an earlier
  // Connect both steps are skipped.
  if (pump_.joinable()) pump_.join();
  if (serial_) serial_->Stop();
}

// In place of the data thread: every collected line to the download, then the watchdog.
void DownloadRig::Pump() {
  while (!pumpStop_.load()) {
    // While pumpRuns is reset, lines stay uncollected; the bounded wait lets the loop still notice
    // pumpStop_.
    if (!pumpRuns.Wait(20)) continue;
    std::string text = serial_->CollectLines();
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      // Skips the empty piece inside a CR LF pair: for "ab\r\ncd" the ends found are 2, 3 and 6,
      // and only "ab" and "cd" are dispatched.
      if (end > start)
        DispatchDownloadLine(std::string_view(text).substr(start, end - start), *lines_);
      start = end + 1;
    }
    if (serial_->IsOpen()) lines_->Watchdog();
    // The event is reset before the next CollectLines, so a line arriving in between is still
    // picked up by that pass.
    if (serial_->Ring().LineAvailableEvent().Wait(20)) serial_->Ring().ResetLineAvailable();
  }
}

bool DownloadRig::Send(std::string_view bytes) {
  return serial_ && serial_->SendText(bytes);
}

bool DownloadRig::Post(LinkMessage message) {
  // The file writer expects bare bytes or text, so the payload is unwrapped into the platform's
  // type; a payload of another type is posted as null.
  if (message.target == LinkTarget::Writer) {
    std::unique_ptr<platform::MessagePayload> payload;
    if (auto* bytes = dynamic_cast<PayloadOf<std::vector<uint8_t>>*>(message.payload.get()))
      payload = platform::MakePayload<std::vector<uint8_t>>(std::move(bytes->value));
    else if (auto* text = dynamic_cast<PayloadOf<std::string>*>(message.payload.get()))
      payload = platform::MakePayload<std::string>(std::move(text->value));
    return writerQueue_->Post(message.id, static_cast<uintptr_t>(message.wParam),
                              std::move(payload));
  }
  // The id and wParam are copied out first, because the message itself is moved into the payload
  // of the same call.
  unsigned id = message.id;
  auto wParam = static_cast<uintptr_t>(message.wParam);
  return windowQueue_->Post(id, wParam, platform::MakePayload<LinkMessage>(std::move(message)));
}

void DownloadRig::Send(LinkMessage message) {
  Post(std::move(message));
}

void DownloadRig::ShowMessageBox(const std::string& text) {
  Record([&] { boxes_.push_back(text); });
}

// The mutex is not recursive, so a change must not call HasStatus or LogLines.
void DownloadRig::Record(std::function<void()> change) {
  {
    std::lock_guard lock(mutex_);
    change();
  }
  changed_.notify_all();
}

// The posted lambda refers to this call's locals, which the wait keeps alive. Calling it from the
// window thread would deadlock, as that thread would wait for itself.
void DownloadRig::OnWindow(std::function<void(DownloadController&)> work) {
  platform::ManualResetEvent done;
  windowQueue_->Post(0, 0, platform::MakePayload<std::function<void()>>([&] {
                       work(*controller_);
                       done.Set();
                     }));
  done.Wait();
}

void DownloadRig::HandleWindowMessage(platform::Message& message) {
  if (auto* work = platform::PayloadValue<std::function<void()>>(message.payload.get())) {
    (*work)();
    Record([] {});
    return;
  }
  LinkMessage* link = platform::PayloadValue<LinkMessage>(message.payload.get());
  if (!link) return;
  DownloadController& c = *controller_;
  switch (link->id) {
    case WM_FILE_LIST_ENTRY:
      if (auto* entry = link->PayloadAs<ReceiverFileEntry>())
        c.OnFileListEntry(static_cast<int>(link->wParam), *entry);
      break;
    case WM_FILE_ALIAS_UPDATE:
      if (auto* pair = link->PayloadAs<std::pair<std::string, std::string>>())
        c.OnFileAliasUpdate(static_cast<int>(link->wParam), pair->first, pair->second);
      break;
    case WM_DOWNLOAD_STATUS:
      if (auto* text = link->PayloadAs<std::string>()) {
        auto status = static_cast<DownloadStatus>(link->wParam);
        // Recorded before the controller reacts, so a test woken by HasStatus may still find the
        // controller's state unchanged.
        Record([&] { statuses_.push_back({status, *text}); });
        c.OnDownloadStatus(status, *text);
      }
      break;
    case WM_DOWNLOAD_PROGRESS:
      c.OnDownloadProgress(link->wParam, link->lParam);
      break;
    case WM_DATALOG_STATE:
      c.OnDatalogState(static_cast<int>(link->wParam), link->lParam);
      break;
    case WM_DELETE_FILES_DONE:
      c.OnDeleteFilesDone();
      break;
    case WM_DOWNLOAD_RUN_ENDED:
      c.OnRunEnded(static_cast<uint32_t>(link->wParam));
      break;
    case WM_OUTPUT_TEXT:
      if (link->wParam == static_cast<int>(OutputKind::Log))
        if (auto* text = link->PayloadAs<std::string>())
          Record([&] { logLines_.push_back(*text); });
      break;
    default:
      break;
  }
  // An empty change still notifies, waking WaitFor to look again at state the controller has just
  // altered.
  Record([] {});
}

bool DownloadRig::WaitFor(std::function<bool()> condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition runs on the caller's thread without the mutex, so it may itself call HasStatus
  // or RowCount. It is tried at least once, even with a zero timeout, and the 20 ms wait covers a
  // notification missed between check and wait.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
  return true;
}

bool DownloadRig::HasStatus(DownloadStatus status, const std::string& text) const {
  std::lock_guard lock(mutex_);
  for (const Status& s : statuses_)
    if (s.status == status && s.text == text) return true;
  return false;
}

std::vector<std::string> DownloadRig::LogLines() const {
  std::lock_guard lock(mutex_);
  return logLines_;
}

size_t DownloadRig::RowCount() {
  size_t count = 0;
  // The rows belong to the window thread, so they are counted there, after the messages queued
  // earlier.
  OnWindow([&](DownloadController& c) { count = c.Rows().size(); });
  return count;
}

bool DownloadRig::RunActive() {
  bool active = false;
  OnWindow([&](DownloadController& c) { active = c.RunActive(); });
  return active;
}
