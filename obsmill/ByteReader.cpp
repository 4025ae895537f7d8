/*
 * Decodes little-endian numbers, bit fields and text from a buffer that it does not own and that
 * must outlive it. Wider reads are built from narrower ones, and each basic read passes through
 * Check, which records a failure that nothing here clears. A decoder can therefore read a whole
 * record and ask Ok() once before it uses the values.
 */
#include "obsmill/ByteReader.h"

#include <cstring>

bool ByteReader::Check(size_t offset, size_t count) const
{
    // Has compares count with the bytes left after offset instead of adding the two, so a huge
    // offset cannot wrap round into range.
    if (Has(offset, count)) return true;
    failed_ = true;
    return false;
}

uint8_t ByteReader::U8(size_t offset) const
{
    return Check(offset, 1) ? data_[offset] : 0;
}

uint16_t ByteReader::U16(size_t offset) const
{
    if (!Check(offset, 2)) return 0;
    return static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
}

uint32_t ByteReader::U32(size_t offset) const
{
    if (!Check(offset, 4)) return 0;
    return static_cast<uint32_t>(data_[offset]) | static_cast<uint32_t>(data_[offset + 1]) << 8 |
           static_cast<uint32_t>(data_[offset + 2]) << 16 | static_cast<uint32_t>(data_[offset + 3]) << 24;
}

int32_t ByteReader::I32(size_t offset) const
{
    return static_cast<int32_t>(U32(offset));
}

float ByteReader::F32(size_t offset) const
{
    const uint32_t bits = U32(offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ByteReader::F64(size_t offset) const
{
    const uint64_t bits = static_cast<uint64_t>(U32(offset)) | static_cast<uint64_t>(U32(offset + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint64_t ByteReader::BitsLe(size_t offset, unsigned firstBit, unsigned count) const
{
    if (count == 0 || count > 64) return 0;
    // A shift of up to 7 bits plus 56 bits fits the 64-bit accumulator below. Wider fields could
    // touch nine bytes, so they are joined from their low 32 bits and the rest.
    if (count > 56) {
        const uint64_t low = BitsLe(offset, firstBit, 32);
        return low | BitsLe(offset, firstBit + 32, count - 32) << 32;
    }
    const size_t start = offset + firstBit / 8;
    const unsigned shift = firstBit % 8;
    // Rounds up to whole bytes: firstBit 10 and count 12 start one byte on with shift 2, and (2 +
    // 12 + 7) / 8 = 2 bytes are read.
    const size_t bytes = (shift + count + 7) / 8;
    if (!Check(start, bytes)) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(data_[start + i]) << (8 * i);
    value >>= shift;
    return value & ((uint64_t{1} << count) - 1);
}

int64_t ByteReader::SignedBitsLe(size_t offset, unsigned firstBit, unsigned count) const
{
    const uint64_t raw = BitsLe(offset, firstBit, count);
    if (count == 0 || count >= 64) return static_cast<int64_t>(raw);
    const uint64_t sign = uint64_t{1} << (count - 1);
    // Extends the sign: for a count of 3, raw 5 gives (5 ^ 4) - 4 = -3.
    return static_cast<int64_t>((raw ^ sign) - sign);
}

std::string ByteReader::Text(size_t offset, size_t length) const
{
    if (!Check(offset, length)) return {};
    const auto* begin = reinterpret_cast<const char*>(data_ + offset);
    // strnlen stops at length, so a field without a NUL is not read beyond its width.
    return PrintableAscii(std::string(begin, strnlen(begin, length)));
}

std::string PrintableAscii(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) c = '_';
    }
    return out;
}
