#pragma once
// The name under which a download that stopped before its end is kept: the local file's name,
// a point and the number of bytes it holds, the offset from which the download continues.

#include <cstddef>
#include <cstdint>
#include <string>

// The longest file name the file system takes, in bytes.
inline constexpr size_t kFileNameLimit = 255;

// "%s.%u" of the name and the count, when that fits a file name. A longer one keeps the start
// of the name, a "~" and the checksum of the whole name as eight hexadecimal digits, then its
// extension (such as ".dat") and the count, so that it still fits, still reads as a partial
// file, and still names its file.
std::string PartialFileName(const std::string& localName, uint32_t bytesHeld);
