#pragma once
// The two posting helpers for the Log tab and the Text Console.

#include <atomic>
#include <string>
#include <string_view>

class ILinkSink;

// "WARNING:  <what> Failed with the following error: <error>\r\n", or "<what>\r\n" when there is
// no error, to the Log tab. The error is passed by the caller, never read from a stale global.
// Silent while a memory dump is received.
void ReportLastError(ILinkSink& sink, const std::atomic<bool>* memoryDumpActive,
                     std::string_view what, std::string_view error = {});

// A line for the Text Console.
void PostOutputText(ILinkSink& sink, std::string text);

// Any text for the output pane, posted as an owned copy.
void PostOutput(ILinkSink& sink, int kind, std::string text);
