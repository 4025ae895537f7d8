#include "tools/simulator/ReceiverSimulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "platform/ErrorText.h"

namespace simulator {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(2);
// A receiver gives up a binary frame whose bytes stop for this long.
constexpr auto kFrameGap = std::chrono::milliseconds(500);
constexpr size_t kStreamChunk = 256;
constexpr size_t kUnpacedAhead = 64 * 1024;
constexpr size_t kReadChunk = 4096;
// An opener that never discards what is waiting for it (a plain terminal program) hears the
// receiver after this long even though it has not flushed or sent anything.
constexpr auto kUnflushedOpenerWait = std::chrono::seconds(1);

struct SpeedEntry {
  speed_t code;
  int baud;
};

constexpr SpeedEntry kSpeeds[] = {
    {B1200, 1200},       {B2400, 2400},       {B4800, 4800},       {B9600, 9600},
    {B19200, 19200},     {B38400, 38400},     {B57600, 57600},     {B115200, 115200},
    {B230400, 230400},   {B460800, 460800},   {B500000, 500000},   {B576000, 576000},
    {B921600, 921600},   {B1000000, 1000000}, {B1500000, 1500000}, {B2000000, 2000000},
    {B3000000, 3000000}, {B4000000, 4000000},
};

int BaudOf(speed_t code) {
  for (const SpeedEntry& e : kSpeeds)
    if (e.code == code) return e.baud;
  return 0;
}

std::string Errno(const char* what) {
  return std::string(what) + ": " + platform::ErrorText(errno);
}

// A fresh pseudo-terminal echoes and cooks its input; a serial port does neither.
bool MakeSlaveRaw(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = Errno("open slave");
    return false;
  }
  termios tio{};
  bool ok = ::tcgetattr(fd, &tio) == 0;
  if (ok) {
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B115200);
    ok = ::tcsetattr(fd, TCSANOW, &tio) == 0;
  }
  if (!ok) error = Errno("set slave raw");
  ::close(fd);
  return ok;
}

}  // namespace

ReceiverSimulator::ReceiverSimulator() = default;

ReceiverSimulator::~ReceiverSimulator() {
  Stop();
}

bool ReceiverSimulator::Start(std::string* error) {
  std::string why;
  const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
  char name[128] = {};
  if (fd < 0) {
    why = Errno("posix_openpt");
  } else if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0) {
    why = Errno("pseudo-terminal set-up");
  } else if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 ||
             ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
    why = Errno("fcntl");
  } else if (MakeSlaveRaw(name, why)) {
    // Packet mode: the master hears when the opener flushes what is waiting for it.
    int on = 1;
    if (::ioctl(fd, TIOCPKT, &on) != 0) why = Errno("packet mode");
  }
  if (!why.empty()) {
    if (fd >= 0) ::close(fd);
    if (error) *error = why;
    return false;
  }
  master_ = fd;
  slavePath_ = name;
  stop_ = false;
  thread_ = std::thread(&ReceiverSimulator::Run, this);
  return true;
}

void ReceiverSimulator::Stop() {
  stop_ = true;
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  CloseMaster();
}

void ReceiverSimulator::CutLink() {
  if (!thread_.joinable()) {
    CloseMaster();
    linkCut_ = true;
    return;
  }
  cutRequested_ = true;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return linkCut_.load() || stop_.load(); });
}

void ReceiverSimulator::CloseMaster() {
  const int fd = master_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

void ReceiverSimulator::SetReplyScript(ReplyScript script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
}

void ReceiverSimulator::AddRule(ReplyRule rule) {
  std::lock_guard lock(mutex_);
  script_.Add(std::move(rule));
}

void ReceiverSimulator::AddHandler(std::shared_ptr<CommandHandler> handler) {
  std::lock_guard lock(mutex_);
  handlers_.push_back(std::move(handler));
}

std::vector<std::shared_ptr<CommandHandler>> ReceiverSimulator::Handlers() const {
  std::lock_guard lock(mutex_);
  return handlers_;
}

void ReceiverSimulator::StreamBytes(std::string bytes, bool loop) {
  std::lock_guard lock(mutex_);
  stream_ = std::move(bytes);
  streamPos_ = 0;
  streamLoop_ = loop;
  streaming_ = !stream_.empty();
}

bool ReceiverSimulator::StreamFile(const std::string& path, bool loop) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  StreamBytes(std::move(bytes), loop);
  return true;
}

void ReceiverSimulator::StopStream() {
  std::lock_guard lock(mutex_);
  streaming_ = false;
}

bool ReceiverSimulator::Streaming() const {
  std::lock_guard lock(mutex_);
  return streaming_;
}

std::string ReceiverSimulator::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> ReceiverSimulator::ReceivedCommands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

bool ReceiverSimulator::RecordTo(const std::string& path) {
  std::lock_guard lock(mutex_);
  recordFile_.close();
  recordFile_.clear();
  recordFile_.open(path, std::ios::binary | std::ios::app);
  return recordFile_.is_open();
}

bool ReceiverSimulator::WaitForReceived(std::string_view text,
                                        std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout,
                           [&] { return received_.find(text) != std::string::npos; });
}

bool ReceiverSimulator::WaitForCommand(std::string_view command,
                                       std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return std::find(commands_.begin(), commands_.end(), command) != commands_.end();
  });
}

void ReceiverSimulator::Send(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  output_.append(bytes);
}

void ReceiverSimulator::SendLine(std::string_view text) {
  std::string line(text);
  Send(line + "\r\n");
}

void ReceiverSimulator::SendAfter(std::chrono::milliseconds delay, std::string bytes) {
  std::lock_guard lock(mutex_);
  delayed_.push_back({Clock::now() + delay, std::move(bytes)});
}

int ReceiverSimulator::OpenerBaud() const {
  termios tio{};
  const int fd = master_;
  if (fd < 0 || ::tcgetattr(fd, &tio) != 0) return 0;
  return BaudOf(::cfgetospeed(&tio));
}

void ReceiverSimulator::TakeRawStream(CommandHandler& handler) {
  std::lock_guard lock(mutex_);
  rawHolder_ = &handler;
}

void ReceiverSimulator::ReleaseRawStream() {
  std::lock_guard lock(mutex_);
  rawHolder_ = nullptr;
}

bool ReceiverSimulator::BaudAccepted() const {
  return !requireMatchingBaud_ || OpenerBaud() == baud_;
}

bool ReceiverSimulator::WaitOrStop(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, time, [this] { return stop_.load(); });
}

void ReceiverSimulator::Run() {
  while (!stop_) {
    if (cutRequested_.exchange(false)) {
      CloseMaster();
      NoteOpener(false);
      {
        std::lock_guard lock(mutex_);
        linkCut_ = true;
      }
      changed_.notify_all();
    }
    if (master_ < 0) {
      WaitOrStop(std::chrono::milliseconds(50));
      continue;
    }
    pollfd pfd{master_, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(kPollInterval.count())) < 0) {
      WaitOrStop(kPollInterval);
      continue;
    }
    // The master reports a hang-up for as long as no one has the slave side open. Handlers
    // hear of an opener before its first command, and of its leaving after its last.
    const bool open = !(pfd.revents & (POLLHUP | POLLERR));
    if (open) NoteOpener(true);
    if (pfd.revents & POLLIN) ReadInput();
    if (!open) NoteOpener(false);
    const Clock::time_point now = Clock::now();
    GiveUpStoppedFrame(now);
    // Handlers keep their time while the port is closed (a receiver rebooting meanwhile).
    for (const auto& handler : Handlers()) handler->OnTick(now, *this);
    ReleaseDueReplies(now);
    if (!open) {
      DropOutput();
      WaitOrStop(kPollInterval);
      continue;
    }
    if (!OpenerReady(now)) continue;
    FeedStream();
    WriteOutput(now);
  }
}

void ReceiverSimulator::NoteOpener(bool open) {
  if (open == openerPresent_) return;
  openerPresent_ = open;
  openerFlushed_ = false;
  openerSince_ = Clock::now();
  if (open) {
    pacer_.Reset(openerSince_);
  } else {
    splitter_.Reset();
    DropOutput();
  }
  for (const auto& handler : Handlers()) handler->OnOpenerChanged(open, *this);
}

// What the receiver sends into a closed port is lost, as on a real line.
void ReceiverSimulator::DropOutput() {
  std::lock_guard lock(mutex_);
  output_.clear();
}

// The programs' serial code flushes the port's input once it has set the line up: what was
// written before then never reaches them, so nothing is written until the opener has flushed
// (or has sent something, which it does only once its port is ready).
bool ReceiverSimulator::OpenerReady(Clock::time_point now) {
  if (!openerFlushed_ && now - openerSince_ >= kUnflushedOpenerWait) openerFlushed_ = true;
  if (!openerFlushed_) pacer_.Reset(now);
  return openerFlushed_;
}

void ReceiverSimulator::ReadInput() {
  // In packet mode each read starts with a status byte: zero before data, or the flags of what
  // the opener did to the terminal.
  char packet[kReadChunk + 1];
  const ssize_t got = ::read(master_, packet, sizeof packet);
  if (got <= 0) return;
  if (packet[0] != TIOCPKT_DATA) {
    if (packet[0] & TIOCPKT_FLUSHREAD) openerFlushed_ = true;
    return;
  }
  openerFlushed_ = true;
  const char* buffer = packet + 1;
  const ssize_t n = got - 1;
  if (n <= 0) return;
  // Judged at the rate the bytes crossed, before anyone hears of them: a test that reopens the
  // port at another rate once they are received must not change how they are taken.
  const bool understood = BaudAccepted();
  const std::string_view bytes(buffer, static_cast<size_t>(n));
  {
    std::lock_guard lock(mutex_);
    received_.append(bytes);
    if (recordFile_.is_open()) recordFile_.write(bytes.data(), n).flush();
  }
  changed_.notify_all();
  if (understood) Interpret(bytes);
}

void ReceiverSimulator::Interpret(std::string_view bytes) {
  CommandHandler* raw = nullptr;
  {
    std::lock_guard lock(mutex_);
    raw = rawHolder_;
  }
  if (raw) {
    raw->OnBytes(bytes, *this);
    return;
  }
  lastInput_ = Clock::now();
  HandleItems(splitter_.Feed(bytes));
}

void ReceiverSimulator::HandleItems(std::vector<InputSplitter::Item> items) {
  for (InputSplitter::Item& item : items) {
    if (item.kind == InputSplitter::Item::Kind::Line)
      HandleLine(item.data);
    else
      HandleFrame(item.data);
  }
}

void ReceiverSimulator::GiveUpStoppedFrame(Clock::time_point now) {
  if (splitter_.InFrame() && now - lastInput_ >= kFrameGap) HandleItems(splitter_.GiveUpFrame());
}

void ReceiverSimulator::HandleLine(const std::string& line) {
  if (echo_) Send("Input: - " + line + "\r\n");
  const auto handlers = Handlers();
  const bool handled = std::any_of(handlers.begin(), handlers.end(), [&](const auto& handler) {
    return handler->OnCommand(line, *this);
  });
  {
    std::lock_guard lock(mutex_);
    if (!handled) QueueScriptedReply(line);
    // A test that waits for the command sees what it did (a rate switched, a reset done): it is
    // recorded once acted on, still before any reply leaves on this thread.
    commands_.push_back(line);
  }
  changed_.notify_all();
}

void ReceiverSimulator::QueueScriptedReply(const std::string& line) {
  const ReplyRule* rule = script_.Find(line);
  if (!rule) return;
  std::string reply = ReplyScript::ReplyBytes(*rule);
  if (rule->delay.count() > 0)
    delayed_.push_back({Clock::now() + rule->delay, std::move(reply)});
  else
    output_ += reply;
}

void ReceiverSimulator::HandleFrame(const std::string& frame) {
  for (const auto& handler : Handlers())
    if (handler->OnFrame(frame, *this)) return;
}

void ReceiverSimulator::ReleaseDueReplies(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Due replies go out in the order they fell due.
  std::stable_sort(delayed_.begin(), delayed_.end(),
                   [](const Delayed& a, const Delayed& b) { return a.due < b.due; });
  auto firstLater = std::find_if(delayed_.begin(), delayed_.end(),
                                 [now](const Delayed& d) { return d.due > now; });
  for (auto it = delayed_.begin(); it != firstLater; ++it) output_ += it->bytes;
  delayed_.erase(delayed_.begin(), firstLater);
}

void ReceiverSimulator::FeedStream() {
  std::lock_guard lock(mutex_);
  // Paced, little is queued ahead, so that replies are not held up behind the recording.
  const size_t ahead = pacing_ ? kStreamChunk : kUnpacedAhead;
  while (streaming_ && output_.size() < ahead) {
    // Up to a line end, so that a reply slips in between lines, not inside one.
    const size_t lineEnd = stream_.find('\n', streamPos_);
    size_t length = std::min(kStreamChunk, stream_.size() - streamPos_);
    if (lineEnd != std::string::npos) length = std::min(length, lineEnd + 1 - streamPos_);
    output_.append(stream_, streamPos_, length);
    streamPos_ += length;
    if (streamPos_ < stream_.size()) continue;
    streamPos_ = 0;
    streaming_ = streamLoop_;
  }
}

void ReceiverSimulator::WriteOutput(Clock::time_point now) {
  std::string chunk;
  {
    std::lock_guard lock(mutex_);
    if (output_.empty()) return;
    const size_t wanted = output_.size();
    const size_t allowed = pacing_ ? pacer_.Take(now, baud_, wanted) : wanted;
    chunk = output_.substr(0, allowed);
  }
  if (chunk.empty()) return;
  size_t done = chunk.size();
  // At the wrong line speed the opener would only see noise: the bytes are spent unheard.
  if (BaudAccepted()) {
    const ssize_t n = ::write(master_, chunk.data(), chunk.size());
    done = n > 0 ? static_cast<size_t>(n) : 0;
    if (pacing_) pacer_.GiveBack(chunk.size() - done);
  }
  bytesSent_ += done;
  std::lock_guard lock(mutex_);
  output_.erase(0, done);
}

}  // namespace simulator
