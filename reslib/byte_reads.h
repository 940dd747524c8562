// The reads of the pure checks: little-endian fields byte by byte (no
// alignment, no host order), and the one bounds test before each of them.
#pragma once

#include <stdint.h>

namespace vantrel {

// True when [offset, offset + length) lies inside `size` bytes, without any
// sum that could wrap: the one bounds test of every read.
inline bool Inside(uint64_t size, uint64_t offset, uint64_t length)
{
    return offset <= size && length <= size - offset;
}

inline uint16_t Word(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline uint32_t Dword(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace vantrel
