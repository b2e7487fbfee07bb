#include "io/trace/ImageExtent.h"

#include "io/trace/HeaderBytes.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Compressions whose rows have the plain layout.
constexpr uint32_t CompressionNone = 0;
constexpr uint32_t CompressionBitFields = 3;
constexpr uint32_t CompressionAlphaBitFields = 6;

// JPEG markers.
constexpr uint8_t MarkerStartOfImage = 0xD8;
constexpr uint8_t MarkerEndOfImage = 0xD9;
constexpr uint8_t MarkerStartOfScan = 0xDA;
constexpr uint8_t MarkerTem = 0x01;

// Markers that stand alone, without a length.
bool StandsAlone(uint8_t marker) { return marker == MarkerTem || (marker >= 0xD0 && marker <= 0xD7); }

// From i inside the coded data of a scan: the index of the 0xFF that starts
// the next marker, or size when none follows. Stuffed bytes (0xFF 0x00) and
// restart markers belong to the data.
size_t EndOfCodedData(const uint8_t* data, size_t size, size_t i)
{
    for (; i + 1 < size; ++i) {
        if (data[i] != 0xFF)
            continue;
        const uint8_t next = data[i + 1];
        if (next != 0x00 && next != 0xFF && !StandsAlone(next))
            return i;
    }
    return size;
}

} // namespace

TBmpExtent BmpExtent(const uint8_t* data, size_t size)
{
    TBmpExtent extent;
    if (size < BmpFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return extent;
    const uint64_t offset = U32LE(data + 10);
    const uint8_t* info = data + BmpFileHeaderSize;
    const uint32_t headerSize = U32LE(info);
    uint64_t width = 0;
    uint64_t height = 0;
    uint32_t bits = 0;
    uint32_t compression = CompressionNone;
    uint64_t imageSize = 0;
    if (headerSize == BmpCoreHeaderSize) {
        if (size < BmpFileHeaderSize + BmpCoreHeaderSize)
            return extent;
        width = U16LE(info + 4);
        height = U16LE(info + 6);
        bits = U16LE(info + 10);
    } else if (headerSize >= BmpInfoHeaderSize && size >= BmpFileHeaderSize + BmpInfoHeaderSize) {
        const auto signedWidth = static_cast<int32_t>(U32LE(info + 4));
        const auto signedHeight = static_cast<int32_t>(U32LE(info + 8));
        if (signedWidth <= 0 || signedHeight == 0)
            return extent;
        width = static_cast<uint64_t>(signedWidth);
        extent.TopDown = signedHeight < 0;
        height = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(signedHeight)));
        bits = U16LE(info + 14);
        compression = U32LE(info + 16);
        imageSize = U32LE(info + 20);
    } else {
        return extent;
    }
    const bool plain = compression == CompressionNone || compression == CompressionBitFields ||
                       compression == CompressionAlphaBitFields;
    const uint64_t after = size > offset ? size - offset : 0;
    if (!plain) {
        extent.Complete = imageSize == 0 || after >= imageSize;
        return extent;
    }
    if (width == 0 || height == 0 || bits == 0)
        return extent;
    // Below 2^32 x 2^16 + 31: no overflow.
    const uint64_t stride = (width * bits + 31) / 32 * 4;
    extent.Rows = static_cast<int32_t>(std::min<uint64_t>(height, INT32_MAX));
    extent.RowsPresent = static_cast<int32_t>(std::min<uint64_t>(after / stride, static_cast<uint64_t>(extent.Rows)));
    extent.Complete = extent.RowsPresent == extent.Rows;
    return extent;
}

bool JpegHasEnd(const uint8_t* data, size_t size)
{
    if (size < 2 || data[0] != 0xFF || data[1] != MarkerStartOfImage)
        return true;
    size_t i = 2;
    while (i < size) {
        // A marker: 0xFF, perhaps more as fill, then its code. Stray bytes
        // before it are passed over (the reader complains of them itself).
        while (i < size && data[i] != 0xFF)
            ++i;
        while (i < size && data[i] == 0xFF)
            ++i;
        if (i >= size)
            return false;
        const uint8_t marker = data[i++];
        if (marker == MarkerEndOfImage)
            return true;
        if (StandsAlone(marker))
            continue;
        if (i + 2 > size)
            return false;
        const uint16_t length = U16BE(data + i);
        if (length < 2)
            return false;
        i += length;
        if (marker == MarkerStartOfScan)
            i = EndOfCodedData(data, size, i);
    }
    return false;
}
