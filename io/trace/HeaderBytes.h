#pragma once
// Numbers of an image file's header read from its bytes, or written into
// them (the caller has checked that they lie within the bytes), and the
// sizes of a BMP's headers: the file header, then the information header of
// Windows files (40 bytes or more) or of OS/2 files (12 bytes).

#include <cstddef>
#include <cstdint>

inline constexpr size_t BmpFileHeaderSize = 14;
inline constexpr size_t BmpInfoHeaderSize = 40;
inline constexpr size_t BmpCoreHeaderSize = 12;

inline uint16_t U16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32LE(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t U16BE(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline void PutU16LE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32LE(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
