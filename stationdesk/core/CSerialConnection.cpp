#include "stationdesk/core/CSerialConnection.h"

#include <cerrno>
#include <filesystem>

#include "platform/ErrorText.h"
#include "platform/TextFormat.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/ReceiverText.h"

using platform::Format;

namespace {

constexpr int kReadTimeoutMs = 10;
// After a short read the worker lets the driver gather bytes for a moment: far fewer wake-ups
// at high baud rates, at a few milliseconds of latency.
constexpr int kGatherMs = 10;
constexpr size_t kShortRead = 1024;
constexpr int kWriteTimeoutMs = 1000;
constexpr int kFailureRetryMs = 100;
constexpr size_t kReadChunk = 4096;
constexpr const char* kInterruptedText =
    "The serial connection was interuppted, please try reconnect";

}  // namespace

std::string PortBaseName(const std::string& portName) {
  return std::filesystem::path(portName).filename().string();
}

CSerialConnection::CSerialConnection(LinkContext context, std::string portName, int baud)
    : CReceiverStream(std::move(context)), portName_(std::move(portName)), baud_(baud) {
  sendBuffer_.assign(kSendBufferSize, 0);
}

CSerialConnection::~CSerialConnection() {
  stopEvent_.Set();
  WaitForWorker(platform::kWaitInfinite);
}

void CSerialConnection::SetPort(std::string portName, int baud) {
  std::lock_guard lock(portMutex_);
  portName_ = std::move(portName);
  baud_ = baud;
}

std::string CSerialConnection::PortName() const {
  std::lock_guard lock(portMutex_);
  return portName_;
}

int CSerialConnection::Baud() const {
  std::lock_guard lock(portMutex_);
  return baud_;
}

bool CSerialConnection::Open() {
  if (open_) return true;
  std::string portName;
  int baud = 0;
  {
    std::lock_guard lock(portMutex_);
    portName = portName_;
    baud = baud_;
  }
  std::string settings = Format("baud=%d parity=N data=8 stop=1", baud);
  if (!WaitForWorker(0)) {
    stopEvent_.Set();
    if (!WaitForWorker(kStopWaitMs)) {
      Report("Stop Connection Timeout");
      open_ = false;
      SetOpenFailure("Stop Connection Timeout");
      SetStatusText(Format("Port:%s Connect Failed", portName.c_str()));
      return false;
    }
    open_ = false;
  }
  stopEvent_.Reset();
  {
    std::lock_guard lock(sendMutex_);
    sendBuffer_.assign(kSendBufferSize, 0);
    bytesToSend_ = 0;
    writeRequested_ = false;
  }
  port_.Close();
  if (!port_.Open(portName, baud)) {
    SetOpenFailure(port_.LastOpenFailure());
    SetStatusText(Format("Port:%s Connect Failed", portName.c_str()));
    return false;
  }
  SetOpenFailure({});
  // RTS on, as the port's configuration has it; a failure is reported and the link stays open.
  if (!port_.SetRts(true)) Report("ioctl()", port_.LastError());
  if (!port_.Purge()) Report("tcflush()", port_.LastError());
  open_ = true;
  int counter = openCounter_++;
  SetStatusText(Format("[Port]%s, [DCB]%s, [Time]%s, [NO]%d", portName.c_str(), settings.c_str(),
                       TimeOfDay().c_str(), counter));
  if (context_.connection) context_.connection->Set(PortBaseName(portName), counter);
  ResetForOpen();
  StartWorker([this] { SerialThreadProc(); });
  return true;
}

bool CSerialConnection::SendBytes(std::span<const uint8_t> bytes) {
  return Queue(bytes, "SendBytes()");
}

bool CSerialConnection::SendText(std::string_view text) {
  std::string bytes = Utf8ToLatin1(text);
  size_t end = bytes.find('\0');
  if (end != std::string::npos) bytes.resize(end);
  return Queue(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
               "SendText()");
}

bool CSerialConnection::SendTextN(std::string_view text, size_t count) {
  std::string bytes = Utf8ToLatin1(text);
  bytes.resize(count, '\0');
  return Queue(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
               "SendTextN()");
}

// The wait, the copy and the hand-over happen under one lock, so concurrent senders queue one
// after the other and none overwrites a command that is still being written.
bool CSerialConnection::Queue(std::span<const uint8_t> bytes, const char* what) {
  if (bytes.size() >= kSendBufferSize) {
    Report(what, platform::ErrorText(EMSGSIZE));
    return false;
  }
  std::unique_lock lock(sendMutex_);
  if (!sendDone_.wait_for(lock, std::chrono::milliseconds(kSendWaitMs),
                          [this] { return !WriteRequested(); })) {
    lock.unlock();
    Report(what, platform::ErrorText(ETIMEDOUT));
    return false;
  }
  std::fill(sendBuffer_.begin(), sendBuffer_.end(), 0);
  std::copy(bytes.begin(), bytes.end(), sendBuffer_.begin());
  bytesToSend_ = bytes.size();
  writeRequested_.store(true, std::memory_order_release);
  return true;
}

void CSerialConnection::FinishWrite() {
  {
    std::lock_guard lock(sendMutex_);
    writeRequested_ = false;
    sendDone_.notify_all();
  }
}

// False when the device went away.
bool CSerialConnection::WritePending() {
  size_t count = 0;
  {
    std::lock_guard lock(sendMutex_);
    count = bytesToSend_;
  }
  platform::SerialPort::Result result = port_.Write(sendBuffer_.data(), count, kWriteTimeoutMs);
  bool deviceGone = result.status == platform::SerialPort::Status::HungUp;
  // A hang-up ends the link here, so its reason goes to the Log as a failed read's does.
  if (deviceGone || result.status == platform::SerialPort::Status::Failed)
    Report("WriteFile()", port_.LastError().empty() ? platform::ErrorText(EIO) : port_.LastError());
  FinishWrite();
  if (result.count < count && !deviceGone) {
    port_.Purge();
    if (context_.sink) context_.sink->ShowMessageBox(kInterruptedText);
  }
  return !deviceGone;
}

// Reads with a short time-out so that the stop event and a queued command are served at once;
// an unplugged device (or a run of failing reads) ends the link through the normal stop path.
void CSerialConnection::SerialThreadProc() {
  port_.Purge();
  uint8_t chunk[kReadChunk];
  int failures = 0;
  bool deviceGone = false;
  while (!stopEvent_.IsSet() && !deviceGone) {
    if (!context_.readBeforeWrite && WriteRequested() && !WritePending()) break;
    platform::SerialPort::Result result = port_.Read(chunk, sizeof chunk, kReadTimeoutMs);
    switch (result.status) {
      case platform::SerialPort::Status::Ok:
        failures = 0;
        OnBytes(std::span<const uint8_t>(chunk, result.count));
        if (result.count < kShortRead && !WriteRequested()) stopEvent_.Wait(kGatherMs);
        break;
      case platform::SerialPort::Status::TimedOut:
        failures = 0;
        break;
      case platform::SerialPort::Status::HungUp:
        Report("ReadFile()",
               port_.LastError().empty() ? platform::ErrorText(EIO) : port_.LastError());
        deviceGone = true;
        break;
      case platform::SerialPort::Status::Failed:
        Report("ReadFile()", port_.LastError());
        deviceGone = ++failures >= kPersistentFailures;
        if (!deviceGone) stopEvent_.Wait(kFailureRetryMs);
        break;
    }
    if (!deviceGone && context_.readBeforeWrite && WriteRequested() && !WritePending()) break;
  }
  port_.Close();
  open_ = false;
  if (WriteRequested()) FinishWrite();
  EndOfLink();
}
