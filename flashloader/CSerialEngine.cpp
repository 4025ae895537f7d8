/*
 * Gives one I/O thread charge of the open serial port, while other threads reach it through ring
 * buffers, counters and flags. Each pass writes queued bytes, runs a file transfer if SendFile()
 * has set one up, reads input and hands it to the callback. A purge or a new callback is requested
 * by a flag that the thread clears once served, and callers wait for that with a time limit.
 * Open() has to succeed before SendFile() can work, and Close() joins the thread before it closes
 * the port.
 */
#include "flashloader/CSerialEngine.h"

#include "flashloader/CXmodemSender.h"
#include "flashloader/UpdateSettings.h"

#include <algorithm>
#include <chrono>
#include <fstream>

namespace flashloader {

namespace {

constexpr int kPollMs = 2;
constexpr int kReadWaitMs = 2;
constexpr int kRequestWaitMs = 2000;

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A read that merely brings no bytes isn't counted as a failure.
bool PortFailed(const platform::SerialPort::Result& result) {
  using Status = platform::SerialPort::Status;
  return result.status == Status::HungUp || result.status == Status::Failed;
}

}  // namespace

// The port as the XMODEM sender sees it, with the read time-outs of the boot-loader exchange.
class CSerialEngine::PortLink : public IByteLink {
 public:
  explicit PortLink(CSerialEngine& engine) : m_engine(engine) {}

  // Waits up to 1024 ms for the first bytes, then goes on until the buffer is full or the line
  // stays quiet for 100 ms. Returns 0 when nothing came, and -1 on a port failure even if some
  // bytes were already read.
  int Read(uint8_t* buffer, size_t capacity) override {
    auto result = m_engine.m_port.Read(buffer, capacity, kReadTotalTimeoutMs);
    if (PortFailed(result)) return -1;
    size_t got = result.count;
    while (got > 0 && got < capacity) {
      result = m_engine.m_port.Read(buffer + got, capacity - got, kReadIntervalTimeoutMs);
      if (PortFailed(result)) return -1;
      if (result.count == 0) break;
      got += result.count;
    }
    return static_cast<int>(got);
  }

  bool Write(const uint8_t* data, size_t count) override {
    const auto result = m_engine.m_port.Write(data, count, m_engine.WriteTimeoutMs(count));
    return result.status == platform::SerialPort::Status::Ok && result.count == count;
  }

  void PurgeInput() override { m_engine.DrainInput(); }
  void Pause(int milliseconds) override { SleepMs(milliseconds); }

 private:
  CSerialEngine& m_engine;
};

CSerialEngine::CSerialEngine() = default;

CSerialEngine::~CSerialEngine() {
  Close();
}

void CSerialEngine::SetPort(const std::string& name, int baud) {
  std::lock_guard lock(m_settingsMutex);
  m_portName = name.substr(0, 63);
  m_baud = baud;
}

std::string CSerialEngine::PortName() const {
  std::lock_guard lock(m_settingsMutex);
  return m_portName;
}

int CSerialEngine::Baud() const {
  std::lock_guard lock(m_settingsMutex);
  return m_baud;
}

// Counts 10 bits per byte and adds a second of slack: 1024 bytes at 230400 baud give 10240000 /
// 230400 = 44, so 1044 ms. The floor of 1200 also rules out a division by zero.
int CSerialEngine::WriteTimeoutMs(size_t count) const {
  const int baud = std::max(Baud(), 1200);
  return static_cast<int>(count * 10 * 1000 / static_cast<size_t>(baud)) + 1000;
}

bool CSerialEngine::Open() {
  if (m_ioThread.joinable()) Close();
  const std::string name = PortName();
  const int baud = Baud();
  if (!m_port.Open(name, baud)) {
    m_lastError = m_port.LastOpenFailure();
    return false;
  }
  m_port.Purge();
  m_port.SetDtr(true);
  ResetRings();
  m_stop = false;
  m_portError = false;
  m_ioThread = std::thread(&CSerialEngine::IoThreadProc, this);
  // Send(), SetRxCallback() and SendFile() test m_running, so success is reported only once the
  // thread has set it.
  if (!WaitFor(m_running, true, kRequestWaitMs, kPollMs)) {
    m_stop = true;
    m_ioThread.join();
    m_port.Close();
    return false;
  }
  return true;
}

// Does nothing without an I/O thread. Otherwise it also puts back the default port and baud, so a
// caller that wants another port must call SetPort() again before the next Open().
void CSerialEngine::Close() {
  if (!m_ioThread.joinable()) return;
  if (m_transferSetUp && !m_transferDone) {
    m_abort = true;
    WaitFor(m_transferDone, true, 2000, kPollMs);
  }
  // Every read and write of the I/O thread is bounded, so it sees stop within about a second.
  m_stop = true;
  m_ioThread.join();
  m_stop = false;
  // SendFile() leaves its loop on another thread once m_running is false. The wait lets it finish
  // with the transfer fields, which ResetState() leaves alone while it is active.
  WaitFor(m_sendFileActive, false, 1000, kPollMs);
  m_port.Close();
  SetPort(kDefaultPort, kDefaultBaud);
  ResetState();
}

void CSerialEngine::ResetRings() {
  m_rxReceived = 0;
  m_rxHandedOn = 0;
  m_txQueued = 0;
  m_txWritten = 0;
  m_purgeRequest = false;
}

void CSerialEngine::ResetState() {
  ResetRings();
  {
    std::lock_guard lock(m_callbackMutex);
    m_callback = nullptr;
    m_callbackContext = nullptr;
    m_pendingCallback = nullptr;
    m_pendingContext = nullptr;
  }
  m_callbackChange = false;
  if (!m_sendFileActive) {
    m_transferFile = nullptr;
    m_transferSize = 0;
    m_transferError.clear();
    m_transferSetUp = false;
    m_transferDone = false;
    m_abort = false;
    m_sent = 0;
  }
}

// Blocks while the ring is too full; if the engine stops or the port fails during that wait, the
// remaining bytes are dropped. The counters grow past the ring size and the slot is their
// remainder, so byte 12300 goes to slot 12 of 12288. m_txQueued is loaded and stored in separate
// steps, which allows one sending thread at a time.
void CSerialEngine::Send(const uint8_t* data, size_t count) {
  while (count > 0) {
    const size_t chunk = std::min<size_t>(count, kRingSize);
    while (m_txQueued - m_txWritten + chunk > kRingSize) {
      if (!m_running || m_portError) return;
      SleepMs(1);
    }
    uint64_t queued = m_txQueued;
    for (size_t i = 0; i < chunk; ++i) m_txRing[(queued + i) % kRingSize] = data[i];
    // Raised after the bytes are in place, because the I/O thread writes everything up to this
    // count.
    m_txQueued = queued + chunk;
    data += chunk;
    count -= chunk;
  }
}

void CSerialEngine::ResetWriteEvent() {
  m_writeDone.Reset();
}

bool CSerialEngine::WriteDone() const {
  return m_writeDone.IsSet();
}

void CSerialEngine::Purge(bool wait) {
  if (!m_running) {
    m_txWritten = m_txQueued.load();
    return;
  }
  m_purgeRequest = true;
  if (wait) WaitFor(m_purgeRequest, false, kRequestWaitMs, 1);
}

// While the I/O thread runs, it makes the swap itself, between calls of the old callback. Calling
// this from inside a callback would wait out the full 2 seconds, since the flag is cleared by that
// same thread.
void CSerialEngine::SetRxCallback(void* context, RxCallback function) {
  {
    std::lock_guard lock(m_callbackMutex);
    if (!m_running) {
      m_callback = function;
      m_callbackContext = context;
      return;
    }
    m_pendingCallback = function;
    m_pendingContext = context;
  }
  m_callbackChange = true;
  WaitFor(m_callbackChange, false, kRequestWaitMs, 1);
}

void CSerialEngine::AbortTransfer() {
  m_abort = true;
}

void CSerialEngine::SendFile(const std::string& path, const ProgressCallback& progress) {
  // Clears the flag on every way out, including the exceptions below.
  struct Active {
    std::atomic<bool>& flag;
    explicit Active(std::atomic<bool>& f) : flag(f) { flag = true; }
    ~Active() { flag = false; }
  } active(m_sendFileActive);

  if (!m_running) throw TransferError("COMM ERROR");
  while (m_txQueued != m_txWritten && m_running && !m_portError) SleepMs(1);
  std::ifstream file(path, std::ios::binary);
  if (!file) throw TransferError("can not open file");
  file.seekg(0, std::ios::end);
  // A failed tellg() returns -1, which becomes 0 here and is then refused as an empty file.
  const auto size = static_cast<uint64_t>(std::max<std::streamoff>(file.tellg(), 0));
  if (size > kMaxUpdateFileSize) throw TransferError("file too large");
  if (size == 0) throw TransferError("empty file");
  file.seekg(0);

  m_transferError.clear();
  m_sent = 0;
  m_transferDone = false;
  m_abort = false;
  m_transferFile = &file;
  m_transferSize = static_cast<uint32_t>(size);
  // Set last, as this is the signal on which the I/O thread starts to use the fields above.
  m_transferSetUp = true;

  const auto report = [&] {
    return progress ? progress(std::min<uint32_t>(m_sent, m_transferSize), m_transferSize) : 0;
  };
  std::string error;
  for (int waited = 0;; waited += 10) {
    if (m_transferDone) {
      error = m_transferError;
      break;
    }
    if (!m_running) {
      // The I/O thread ended; the sender never ran or ran to its end just now.
      error = m_transferDone ? m_transferError : std::string("COMM ERROR");
      break;
    }
    SleepMs(10);
    // Reports after every twentieth sleep of 10 ms. A nonzero answer only asks for an abort; the
    // loop still waits for the sender to end, because it reads from the local file.
    if (waited % 200 == 190 && report() != 0) m_abort = true;
  }
  m_transferSetUp = false;
  m_transferFile = nullptr;
  // The bar reaches its end only through this last call.
  report();
  if (!error.empty()) throw TransferError(error);
}

void CSerialEngine::IoThreadProc() {
  m_running = true;
  while (!m_stop) {
    WriteQueued();
    // Blocks for the whole transfer, so the callback gets no input meanwhile and replies go to the
    // sender.
    RunTransferStep();
    ReadRx();
    DispatchRx();
  }
  m_running = false;
}

void CSerialEngine::WriteQueued() {
  if (m_purgeRequest) {
    m_txWritten = m_txQueued.load();
    if (!m_portError) m_port.Purge();
    m_purgeRequest = false;
  }
  if (m_portError || m_txQueued == m_txWritten) return;
  const uint64_t written = m_txWritten;
  // One write can't cross the ring's end: with 12280 written and 12300 queued, this pass takes 8
  // bytes and the next takes 12.
  const size_t position = static_cast<size_t>(written % kRingSize);
  const size_t count =
      std::min<size_t>(static_cast<size_t>(m_txQueued - written), kRingSize - position);
  const auto result = m_port.Write(m_txRing.data() + position, count, WriteTimeoutMs(count));
  m_txWritten = written + result.count;
  if (PortFailed(result))
    m_portError = true;
  else if (m_txWritten == m_txQueued)
    m_writeDone.Set();
}

void CSerialEngine::RunTransferStep() {
  if (!m_transferSetUp || m_transferDone) return;
  PortLink link(*this);
  CXmodemSender sender(link, *m_transferFile, m_transferSize, m_abort, m_sent);
  const XmodemResult result = sender.Run();
  m_transferError = result.error;
  if (result.portError) m_portError = true;
  // Raised after the error text is stored, since SendFile() reads that text as soon as it sees the
  // flag.
  m_transferDone = true;
}

void CSerialEngine::ReadRx() {
  bool installed = false;
  {
    std::lock_guard lock(m_callbackMutex);
    installed = m_callback != nullptr;
  }
  const uint64_t pending = m_rxReceived - m_rxHandedOn;
  // With no callback installed the port isn't read; the sleep keeps the loop from spinning.
  if (m_portError || !installed || pending >= kRingSize) {
    SleepMs(kReadWaitMs);
    return;
  }
  const uint64_t received = m_rxReceived;
  const size_t position = static_cast<size_t>(received % kRingSize);
  const size_t room =
      std::min<size_t>(kRingSize - static_cast<size_t>(pending), kRingSize - position);
  const auto result = m_port.Read(m_rxRing.data() + position, room, kReadWaitMs);
  m_rxReceived = received + result.count;
  if (PortFailed(result)) m_portError = true;
}

// The callback is copied under the lock but called without it. A pending swap comes last, after
// the old callback has had the bytes already read.
void CSerialEngine::DispatchRx() {
  RxCallback callback = nullptr;
  void* context = nullptr;
  {
    std::lock_guard lock(m_callbackMutex);
    callback = m_callback;
    context = m_callbackContext;
  }
  const uint64_t handedOn = m_rxHandedOn;
  const uint64_t received = m_rxReceived;
  if (received != handedOn && callback) {
    const size_t position = static_cast<size_t>(handedOn % kRingSize);
    const size_t count = static_cast<size_t>(received - handedOn);
    const size_t first = std::min(count, kRingSize - position);
    callback(context, m_rxRing.data() + position, first);
    if (count > first) callback(context, m_rxRing.data(), count - first);
  }
  m_rxHandedOn = received;
  if (m_callbackChange) InstallPendingCallback();
}

// Bytes that arrived before the new callback was installed are not seen by it.
void CSerialEngine::InstallPendingCallback() {
  if (!m_portError) DrainInput();
  {
    std::lock_guard lock(m_callbackMutex);
    m_callback = m_pendingCallback;
    m_callbackContext = m_pendingContext;
    m_pendingCallback = nullptr;
    m_pendingContext = nullptr;
  }
  m_callbackChange = false;
}

void CSerialEngine::DrainInput() {
  uint8_t scratch[1024];
  // The limit of 256 reads of 1024 bytes keeps a device that never stops sending from holding the
  // thread here.
  for (int i = 0; i < 256; ++i) {
    const auto result = m_port.Read(scratch, sizeof scratch, 0);
    if (PortFailed(result) || result.count == 0) return;
  }
}

bool CSerialEngine::WaitFor(const std::atomic<bool>& flag, bool value, int timeoutMs,
                            int stepMs) const {
  // The flag is tested before the time limit, so a change during the last sleep still counts.
  for (int waited = 0; flag != value; waited += stepMs) {
    if (waited >= timeoutMs) return false;
    SleepMs(stepMs);
  }
  return true;
}

}  // namespace flashloader
