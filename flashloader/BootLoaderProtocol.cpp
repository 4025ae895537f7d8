#include "flashloader/BootLoaderProtocol.h"

namespace flashloader {

HandshakeBuffer BuildHandshakeBuffer(int transferBaudIndex, uint16_t sizeKb)
{
    HandshakeBuffer buffer{};
    for (size_t r = 0; r < kHandshakeRecordCount; ++r) {
        uint8_t* record = buffer.data() + r * kHandshakeRecordSize;
        record[0] = kHandshakeMarker[0];
        record[1] = static_cast<uint8_t>(transferBaudIndex + 1);
        for (size_t i = 1; i < kHandshakeMarker.size(); ++i)
            record[i + 1] = kHandshakeMarker[i];
        record[11] = static_cast<uint8_t>(sizeKb & 0xFF);
        record[12] = static_cast<uint8_t>(sizeKb >> 8);
    }
    return buffer;
}

std::optional<HandshakeRecord> ParseHandshakeRecord(const uint8_t* record)
{
    if (record[0] != kHandshakeMarker[0])
        return std::nullopt;
    for (size_t i = 1; i < kHandshakeMarker.size(); ++i)
        if (record[i + 1] != kHandshakeMarker[i])
            return std::nullopt;
    const int index = record[1] - 1;
    if (index < 0 || index >= static_cast<int>(kTransferBauds.size()))
        return std::nullopt;
    HandshakeRecord parsed;
    parsed.transferBaudIndex = index;
    parsed.sizeKb = static_cast<uint16_t>(record[11] | (record[12] << 8));
    return parsed;
}

}  // namespace flashloader
