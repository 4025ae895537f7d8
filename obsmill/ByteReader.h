#pragma once
// The one checked little-endian reader every decoder goes through. A read past the end gives 0
// and marks the reader failed, so a decoder checks Ok() once instead of every offset.

#include <cstddef>
#include <cstdint>
#include <string>

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    bool Ok() const { return !failed_; }

    uint8_t U8(size_t offset) const;
    uint16_t U16(size_t offset) const;
    uint32_t U32(size_t offset) const;
    int32_t I32(size_t offset) const;
    float F32(size_t offset) const;
    double F64(size_t offset) const;
    // Bits counted from bit 0 of the byte at offset upwards (little-endian records), up to 64.
    uint64_t BitsLe(size_t offset, unsigned firstBit, unsigned count) const;
    int64_t SignedBitsLe(size_t offset, unsigned firstBit, unsigned count) const;
    // A fixed-width text field, cut at the first NUL, with anything but printable ASCII replaced,
    // as it ends up in fixed-width RINEX lines.
    std::string Text(size_t offset, size_t length) const;

private:
    bool Check(size_t offset, size_t count) const;

    const uint8_t* data_;
    size_t size_;
    mutable bool failed_ = false;
};

// Printable ASCII only: control characters and bytes above 126 become '_'.
std::string PrintableAscii(const std::string& text);
