#pragma once
// The command line: obsmill "<source>" "<save folder>" ["<receiver log>"] [lat lon height].

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "obsmill/ConversionRequest.h"
#include "platform/Clock.h"

// The conversion the arguments ask for; nothing (and the reason on err) when they are unfit.
std::optional<ConversionRequest> ReadCommandLine(
    const std::vector<std::string>& args,
    const std::function<std::optional<std::string>(const char*)>& getEnv, std::ostream& err);

// Runs the silent conversion and returns the process exit code: 0 success, 1 failure.
// getEnv reads the environment (STXID); messages go to err; the clock gives the headers' time.
int RunCommandLine(const std::vector<std::string>& args,
                   const std::function<std::optional<std::string>(const char*)>& getEnv,
                   std::ostream& err, const platform::Clock& clock);

// What the command line takes, printed for --help and when its arguments do not fit.
extern const char* const kObsmillUsage;
