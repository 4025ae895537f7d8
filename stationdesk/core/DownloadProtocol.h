#pragma once
// The words of the receiver's file download, spelled once: the commands the programs send, the
// lines the receiver answers with and its echoes of the commands.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Commands. The first two are also the typed command line's words for the download.
inline constexpr std::string_view kDownloadFileWord = "downloadfile ";
inline constexpr std::string_view kStopDownloadWord = "stopdownload";
inline constexpr std::string_view kUnlinkFileWord = "unlinkfile ";
inline constexpr std::string_view kDatalogQuery = "showconfig datalog\r\n";
inline constexpr std::string_view kFileListRequest = "\r\nshowconfig datalog\r\nreadfilelist\r\n";

// "downloadfile <name>[ <offset>[ <third>]]\r\n".
std::string DownloadFileCommand(std::string_view receiverName,
                                std::optional<uint32_t> offset = std::nullopt,
                                std::optional<uint32_t> third = std::nullopt);
// count times "stopdownload\r\n", sent as one burst.
std::string StopDownloadCommands(int count);
// "unlinkfile <name>\r\n".
std::string UnlinkFileCommand(std::string_view receiverName);

// The lines of a transfer and of the logging state.
inline constexpr std::string_view kBeginTransferPrefix = "<BEGINTRANSFER ";
inline constexpr std::string_view kEndTransferPrefix = "<ENDTRANSFER ";
inline constexpr std::string_view kInterruptTransferPrefix = "<INTERRUPTTRANSFER ";
inline constexpr std::string_view kFileMissingPrefix = "<Requested file does not exist!";
inline constexpr std::string_view kDatalogPrefix = "<datalog ";
inline constexpr std::array<std::string_view, 5> kTransferPrefixes = {
    kBeginTransferPrefix, kEndTransferPrefix, kInterruptTransferPrefix, kFileMissingPrefix,
    kDatalogPrefix};
inline constexpr std::string_view kAttributePrefix = "<attr ";

// The receiver's echoes of the download's commands. The stop echo may arrive inside a block's
// bytes, where it is found whole with its line end.
inline constexpr std::string_view kStopDownloadEchoLine = "Input: - stopdownload\r\n";
inline constexpr std::string_view kStopDownloadEcho =
    kStopDownloadEchoLine.substr(0, kStopDownloadEchoLine.size() - 2);
inline constexpr std::string_view kUnlinkFileEcho = "Input: - unlinkfile";
