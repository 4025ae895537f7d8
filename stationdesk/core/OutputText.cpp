/*
 * Sends output texts to the main frame. ReportLastError and PostOutputText choose the kind and
 * pass the text to PostOutput, which moves it into an owned payload and posts it.
 */
#include "stationdesk/core/OutputText.h"

#include "stationdesk/core/ILinkSink.h"

void PostOutput(ILinkSink& sink, int kind, std::string text) {
  LinkMessage message = MakeLinkMessage(LinkTarget::MainFrame, WM_OUTPUT_TEXT, kind);
  message.payload = MakePayload(std::move(text));
  sink.Post(std::move(message));
}

void ReportLastError(ILinkSink& sink, const std::atomic<bool>* memoryDumpActive,
                     std::string_view what, std::string_view error) {
  // A null flag means the caller has no dump to consider, so the text goes out.
  if (memoryDumpActive && memoryDumpActive->load()) return;
  std::string text;
  if (error.empty()) {
    text.append(what).append("\r\n");
  } else {
    text.append("WARNING:  ").append(what).append(" Failed with the following error: ");
    text.append(error).append("\r\n");
  }
  PostOutput(sink, static_cast<int>(OutputKind::Log), std::move(text));
}

void PostOutputText(ILinkSink& sink, std::string text) {
  PostOutput(sink, static_cast<int>(OutputKind::Console), std::move(text));
}
