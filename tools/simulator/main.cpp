// receiver-sim: a pretend receiver on a pseudo-terminal, for trying the programs without one.
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/ErrorText.h"
#include "tools/simulator/BaudSwitchHandler.h"
#include "tools/simulator/BootLoaderMode.h"
#include "tools/simulator/ConfigCommandHandler.h"
#include "tools/simulator/ConfigFrameHandler.h"
#include "tools/simulator/DownloadProtocolHandler.h"
#include "tools/simulator/ReceiverSimulator.h"

namespace {

// What the command line asks for, filled by ParseOptions and read by Configure and main. An empty
// string means the option was not given, so a step that depends on one is skipped when its string
// is empty.
struct Options {
  int baud = 115200;
  bool matchBaud = false;
  bool pacing = true;
  bool echo = true;
  bool loop = false;
  std::string script;
  std::string stream;
  std::string record;
  std::string link;
  std::string serveFolder;
  bool portCommands = false;
  bool bootLoader = false;
  // Read only when bootLoader is set, which --verdict does by itself.
  simulator::BootLoaderMode::Verdict verdict = simulator::BootLoaderMode::Verdict::Success;
  bool configuration = false;
  std::string model;
};

constexpr const char* kUsage =
    "usage: receiver-sim [options]\n"
    "  --baud N         line rate the receiver runs at (default 115200)\n"
    "  --match-baud     answer only when the opener's port is set to that rate\n"
    "  --script FILE    reply rules (command / line / hex / delay directives)\n"
    "  --stream FILE    bytes to send at the line rate, e.g. a recording\n"
    "  --loop           start the stream again at its end\n"
    "  --no-pacing      send as fast as the pseudo-terminal takes it\n"
    "  --no-echo        do not echo commands as \"Input: - <command>\"\n"
    "  --record FILE    append every received byte to FILE\n"
    "  --link PATH      make PATH a symbolic link to the serial device\n"
    "  --serve DIR      offer the files of DIR as the receiver's logged files (download)\n"
    "  --port-commands  answer the serial-port queries and switch rate on \"COM <rate>\"\n"
    "  --boot-loader    take a firmware update (version record, reset, XMODEM-1K)\n"
    "  --verdict NAME   the boot loader's answer to the image: success, failed,\n"
    "                   version-mismatch, previous-failure or silent (implies --boot-loader)\n"
    "  --configuration  keep a configuration: log tables, fixed position, stored positions,\n"
    "                   GGA while logged, binary configuration and Wi-Fi replies\n"
    "  --model NAME     the model the identity reply names, e.g. KR210 (implies --configuration)\n";

// Walks the arguments once, from left to right, so a repeated option keeps its last value. On
// false, error holds the message and o may be partly filled, so the caller must not go on with it.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop does not read
    // it as an option. It takes that argument whatever it looks like: "--script --loop" names a
    // file "--loop". At the end of the arguments it returns false and leaves out alone.
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--match-baud")
      o.matchBaud = true;
    else if (arg == "--no-pacing")
      o.pacing = false;
    else if (arg == "--no-echo")
      o.echo = false;
    else if (arg == "--loop")
      o.loop = true;
    else if (arg == "--port-commands")
      o.portCommands = true;
    else if (arg == "--boot-loader")
      o.bootLoader = true;
    else if (arg == "--configuration")
      o.configuration = true;
    else if (arg == "--serve") {
      // The comma expression sets the message first and then yields false as the return value; the
      // branches below use the same form.
      if (!value(o.serveFolder)) return error = "--serve needs a folder", false;
    } else if (arg == "--verdict") {
      if (!value(text)) return error = "--verdict needs a name", false;
      const auto verdict = simulator::BootLoaderMode::VerdictNamed(text);
      if (!verdict) return error = "unknown verdict: " + text, false;
      o.verdict = *verdict;
      o.bootLoader = true;
    } else if (arg == "--model") {
      // An empty name is refused here because Configure reads an empty model as "none given".
      if (!value(o.model) || o.model.empty()) return error = "--model needs a name", false;
      o.configuration = true;
    } else if (arg == "--script") {
      if (!value(o.script)) return error = "--script needs a file", false;
    } else if (arg == "--stream") {
      if (!value(o.stream)) return error = "--stream needs a file", false;
    } else if (arg == "--record") {
      if (!value(o.record)) return error = "--record needs a file", false;
    } else if (arg == "--link") {
      if (!value(o.link)) return error = "--link needs a path", false;
    } else if (arg == "--baud") {
      if (!value(text)) return error = "--baud needs a number", false;
      char* end = nullptr;
      const long baud = std::strtol(text.c_str(), &end, 10);
      // strtol stops at the first character it cannot use, so "9600x" leaves end on 'x' and is
      // refused. Empty text passes the end test but yields 0, which the range test refuses. A
      // number too large for long comes back as the largest long and fails the upper limit.
      if (*end != '\0' || baud <= 0 || baud > 4000000)
        return error = "bad baud rate: " + text, false;
      o.baud = static_cast<int>(baud);
    } else {
      return error = "unknown option: " + std::string(arg), false;
    }
  }
  return true;
}

// Only a symbolic link of ours may be replaced; never a real file someone left there.
bool MakeLink(const std::string& link, const std::string& target, std::string& error) {
  // lstat looks at the link itself, not at its target. A link left behind whose device is gone is
  // therefore still found and replaced; stat would report it as absent and symlink would then fail
  // because the name exists.
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) return error = link + " exists and is not a symbolic link", false;
    ::unlink(link.c_str());
  }
  if (::symlink(target.c_str(), link.c_str()) != 0)
    return error = link + ": " + platform::ErrorText(errno), false;
  return true;
}

// Applies the options to a simulator that is not yet started; main calls Start only if this
// returns true. It stops at the first failure with the reason in error, leaving the earlier
// settings in place.
bool Configure(simulator::ReceiverSimulator& sim, const Options& o, std::string& error) {
  sim.SetBaud(o.baud);
  sim.SetRequireMatchingBaud(o.matchBaud);
  sim.SetPacing(o.pacing);
  sim.SetEcho(o.echo);
  if (!o.script.empty()) {
    simulator::ReplyScript script;
    // LoadFile returns an empty text on success, so error serves as both result and message.
    error = script.LoadFile(o.script);
    if (!error.empty()) return false;
    sim.SetReplyScript(std::move(script));
  }
  // The file is opened only when a name was given, so --loop without --stream has no effect.
  if (!o.stream.empty() && !sim.StreamFile(o.stream, o.loop))
    return error = o.stream + ": cannot open", false;
  if (!o.record.empty() && !sim.RecordTo(o.record))
    return error = o.record + ": cannot open", false;
  if (!o.serveFolder.empty()) {
    if (!std::filesystem::is_directory(o.serveFolder))
      return error = o.serveFolder + ": not a folder", false;
    sim.AddHandler(std::make_shared<simulator::DownloadProtocolHandler>(
        o.serveFolder, simulator::DownloadProtocolHandler::Options{}));
  }
  if (o.portCommands) sim.AddHandler(std::make_shared<simulator::BaudSwitchHandler>(o.baud));
  if (o.configuration) {
    sim.AddHandler(std::make_shared<simulator::ConfigCommandHandler>());
    auto frames = std::make_shared<simulator::ConfigFrameHandler>();
    if (!o.model.empty()) frames->SetModel(o.model);
    sim.AddHandler(frames);
  }
  if (o.bootLoader) {
    simulator::BootLoaderMode::Options bootOptions;
    // The boot loader gets the same rate as the simulator was set to above, so --baud 9600 gives
    // 9600 in both places.
    bootOptions.normalBaud = o.baud;
    bootOptions.verdict = o.verdict;
    auto bootLoader = std::make_shared<simulator::BootLoaderMode>(bootOptions);
    sim.AddHandler(bootLoader);
    bootLoader->Install(sim);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  // Help is recognized only as the first argument; anywhere else it is reported as an unknown
  // option.
  if (argc > 1 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (!ParseOptions(argc, argv, options, error)) {
    std::cerr << "receiver-sim: " << error << "\n" << kUsage;
    // Status 2 means a bad command line; a failure while setting up or starting gives 1.
    return 2;
  }

  // Block the ending signals before the simulator's thread exists, so only sigwait sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  // A new thread inherits the signal mask of the thread that creates it, which is why this comes
  // before Start.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  simulator::ReceiverSimulator sim;
  if (!Configure(sim, options, error) || !sim.Start(&error)) {
    std::cerr << "receiver-sim: " << error << "\n";
    return 1;
  }
  if (!options.link.empty() && !MakeLink(options.link, sim.SlavePath(), error)) {
    std::cerr << "receiver-sim: " << error << "\n";
    return 1;
  }
  // The device path is the first line on standard output, and endl flushes it, so a program
  // reading through a pipe gets it at once. The status message goes to standard error to keep it
  // out of that output.
  std::cout << sim.SlavePath() << std::endl;
  if (!options.link.empty()) std::cout << options.link << " -> " << sim.SlavePath() << std::endl;
  std::cerr << "receiver-sim: running at " << options.baud << " baud; Ctrl+C ends it" << std::endl;

  int received = 0;
  // Holds the main thread here until one of the three signals arrives.
  sigwait(&signals, &received);
  sim.Stop();
  // Reached only after MakeLink succeeded, so a file that made it refuse is not removed here.
  if (!options.link.empty()) ::unlink(options.link.c_str());
  return 0;
}
