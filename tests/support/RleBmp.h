#pragma once
// A run-length coded BMP written the way the format describes it, apart from
// the code under test: 6 x 4 pixels of 8 or of 4 bits. Each row, bottom row
// first, is an encoded run of 3 pixels of index row + 1, a run of the 3
// pixels 5, 6, 7 as they are (padded to whole 16-bit words), and an end of
// line; the end-of-bitmap code follows the last row. Index i of the palette
// has the colour RleColour(i); 0 is black.

#include "tests/support/TestSupport.h"

#include <cstdint>
#include <vector>

namespace kbtest {

struct TRleBmp {
    static constexpr int Width = 6;
    static constexpr int Height = 4;
    static constexpr uint32_t PixelOffset = 14 + 40 + 16 * 4;
    std::vector<uint8_t> Bytes;
    // The coded pixels, end-of-bitmap code included.
    uint32_t CodedSize = 0;

    // The palette index of pixel x of a row counted from the bottom.
    static int Index(int x, int row) { return x < 3 ? row + 1 : x + 2; }
    static uint32_t RleColour(int index)
    {
        return index == 0 ? 0xFF000000u
                          : 0xFF000000u | uint32_t(index * 30) << 16 | uint32_t(200 - index * 20) << 8 |
                                uint32_t(40 + index * 10);
    }
    // The file cut after that many bytes of its coded pixels.
    std::vector<uint8_t> Cut(size_t codedBytes) const
    {
        return {Bytes.begin(), Bytes.begin() + PixelOffset + codedBytes};
    }
};

// statedSize: the image size the header states (0: none).
inline TRleBmp MakeRleBmp(bool fourBits, uint32_t statedSize = 0)
{
    TBytes coded;
    for (int row = 0; row < TRleBmp::Height; ++row) {
        const auto index = static_cast<uint8_t>(row + 1);
        if (fourBits)
            coded.U8(3).U8(static_cast<uint8_t>(index << 4 | index)).U8(0).U8(3).U8(0x56).U8(0x70);
        else
            coded.U8(3).U8(index).U8(0).U8(3).U8(5).U8(6).U8(7).U8(0);
        coded.U8(0).U8(0);
    }
    coded.U8(0).U8(1);
    TRleBmp bmp;
    bmp.CodedSize = static_cast<uint32_t>(coded.Size());
    TBytes b;
    b.Str("BM").U32(TRleBmp::PixelOffset + bmp.CodedSize).U32(0).U32(TRleBmp::PixelOffset);
    b.U32(40).I32(TRleBmp::Width).I32(TRleBmp::Height).I16(1).I16(fourBits ? 4 : 8).U32(fourBits ? 2 : 1);
    b.U32(statedSize).I32(2835).I32(2835).U32(16).U32(0);
    for (int i = 0; i < 16; ++i) {
        const uint32_t c = TRleBmp::RleColour(i);
        b.U8(uint8_t(c)).U8(uint8_t(c >> 8)).U8(uint8_t(c >> 16)).U8(0);
    }
    for (const uint8_t byte : coded.Data())
        b.U8(byte);
    bmp.Bytes = b.Data();
    return bmp;
}

} // namespace kbtest
