#include "io/trace/ImageExtent.h"

#include "io/trace/HeaderBytes.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Compressions whose rows have the plain layout.
constexpr uint32_t CompressionNone = 0;
// Run lengths of 8-bit and of 4-bit pixels.
constexpr uint32_t CompressionRle8 = 1;
constexpr uint32_t CompressionRle4 = 2;
constexpr uint32_t CompressionBitFields = 3;
constexpr uint32_t CompressionAlphaBitFields = 6;

// JPEG markers.
constexpr uint8_t MarkerStartOfImage = 0xD8;
constexpr uint8_t MarkerEndOfImage = 0xD9;
constexpr uint8_t MarkerStartOfScan = 0xDA;
constexpr uint8_t MarkerTem = 0x01;

// Markers that stand alone, without a length.
bool StandsAlone(uint8_t marker) { return marker == MarkerTem || (marker >= 0xD0 && marker <= 0xD7); }

// The code of the next marker from i on: 0xFF, perhaps more as fill, then
// its code; stray bytes before it are passed over (the reader complains of
// them itself). i ends just past the code; nothing at the end of the data.
std::optional<uint8_t> NextMarker(const uint8_t* data, size_t size, size_t& i)
{
    while (i < size && data[i] != 0xFF)
        ++i;
    while (i < size && data[i] == 0xFF)
        ++i;
    if (i >= size)
        return std::nullopt;
    return data[i++];
}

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

// Walks the records of run-length coded pixels (2 bytes each: a count and
// a pixel pair, or 0 and an escape: 0 end of line, 1 end of bitmap, 2 a
// jump by the next two bytes, n a run of n pixels as they are, padded to
// whole 16-bit words) until the end of the bitmap, of the last row, or of
// the bytes.
void WalkRunLengths(const uint8_t* data, size_t size, uint64_t width, int32_t rows, bool fourBits, TBmpExtent& extent)
{
    uint64_t x = 0;
    int64_t y = 0; // rows done, from the bottom
    size_t i = 0;
    bool ended = false;
    while (y < rows && !ended) {
        if (i + 2 > size)
            break;
        const uint8_t count = data[i];
        const uint8_t escape = data[i + 1];
        i += 2;
        if (count > 0) {
            x += count;
            continue;
        }
        if (escape == 0) {
            x = 0;
            ++y;
        } else if (escape == 1) {
            ended = true;
        } else if (escape == 2) {
            if (i + 2 > size)
                break;
            x += data[i];
            y += data[i + 1];
            i += 2;
        } else {
            const size_t bytes = fourBits ? (escape + 1u) / 2 : escape;
            const size_t padded = bytes + (bytes & 1);
            if (i + bytes > size) {
                // The pixels of the run that are there were read.
                extent.CutInsideRun = true;
                x += fourBits ? 2 * (size - i) : size - i;
                i = size;
                break;
            }
            x += escape;
            i += padded;
        }
    }
    // A row whose last pixel was read is whole, though no end of line came.
    if (!ended && y < rows && x >= width) {
        ++y;
        x = 0;
    }
    extent.Rows = rows;
    extent.RowsPresent = ended ? rows : static_cast<int32_t>(std::min<int64_t>(y, rows));
    extent.PixelsOfFirstMissingRow =
        extent.RowsPresent < rows ? static_cast<int32_t>(std::min<uint64_t>(x, width)) : 0;
    extent.Complete = extent.RowsPresent == rows;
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
    uint64_t coloursUsed = 0;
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
        coloursUsed = U32LE(info + 32);
    } else {
        return extent;
    }
    const bool plain = compression == CompressionNone || compression == CompressionBitFields ||
                       compression == CompressionAlphaBitFields;
    // The image reader takes the colour table (and the masks of bit fields
    // under a 40-byte header) after the headers, and goes on to the offset
    // only when it lies beyond them: the pixels start at the later of both.
    uint64_t tables = 0;
    if (bits > 0 && bits <= 8) {
        const bool os2 = headerSize == BmpCoreHeaderSize;
        tables = (os2 || coloursUsed == 0 ? uint64_t{1} << bits : coloursUsed) * (os2 ? 3 : 4);
    }
    if (headerSize == BmpInfoHeaderSize && compression == CompressionBitFields)
        tables += 12;
    if (headerSize == BmpInfoHeaderSize && compression == CompressionAlphaBitFields)
        tables += 16;
    const uint64_t start = std::max<uint64_t>(offset, BmpFileHeaderSize + uint64_t{headerSize} + tables);
    const uint64_t after = size > start ? size - start : 0;
    const bool runLengths =
        (compression == CompressionRle8 && bits == 8) || (compression == CompressionRle4 && bits == 4);
    if (runLengths && width > 0 && height > 0 && !extent.TopDown) {
        WalkRunLengths(data + (size - after), after, width, static_cast<int32_t>(std::min<uint64_t>(height, INT32_MAX)),
                       compression == CompressionRle4, extent);
        extent.Complete = extent.Complete && (imageSize == 0 || after >= imageSize);
        return extent;
    }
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
    extent.RowBytes = stride;
    extent.Width = static_cast<int64_t>(width);
    extent.PixelOffset = start;
    return extent;
}

size_t CutBmpToRowsPresent(uint8_t* data, size_t size)
{
    const TBmpExtent extent = BmpExtent(data, size);
    if (extent.Complete || extent.RowBytes == 0 || extent.RowsPresent == 0)
        return 0;
    // The rows present lie within the file, so the sum does too.
    const uint64_t kept = extent.PixelOffset + extent.RowBytes * static_cast<uint64_t>(extent.RowsPresent);
    uint8_t* info = data + BmpFileHeaderSize;
    if (U32LE(info) == BmpCoreHeaderSize) {
        PutU16LE(info + 6, static_cast<uint16_t>(extent.RowsPresent));
    } else {
        const int32_t rows = extent.TopDown ? -extent.RowsPresent : extent.RowsPresent;
        PutU32LE(info + 8, static_cast<uint32_t>(rows));
        if (U32LE(info + 20) != 0)
            PutU32LE(info + 20, static_cast<uint32_t>(kept - extent.PixelOffset));
    }
    PutU32LE(data + 2, static_cast<uint32_t>(kept));
    return static_cast<size_t>(kept);
}

bool JpegHasEnd(const uint8_t* data, size_t size)
{
    if (size < 2 || data[0] != 0xFF || data[1] != MarkerStartOfImage)
        return true;
    size_t i = 2;
    while (i < size) {
        const std::optional<uint8_t> next = NextMarker(data, size, i);
        if (!next)
            return false;
        const uint8_t marker = *next;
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

std::optional<TImageSize> DeclaredBmpSize(const uint8_t* data, size_t size)
{
    if (size < BmpFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const uint8_t* info = data + BmpFileHeaderSize;
    const uint32_t headerSize = U32LE(info);
    if (headerSize == BmpCoreHeaderSize && size >= BmpFileHeaderSize + BmpCoreHeaderSize)
        return TImageSize{U16LE(info + 4), U16LE(info + 6)};
    if (headerSize < BmpInfoHeaderSize || size < BmpFileHeaderSize + BmpInfoHeaderSize)
        return std::nullopt;
    const int64_t width = static_cast<int32_t>(U32LE(info + 4));
    const int64_t height = static_cast<int32_t>(U32LE(info + 8));
    return TImageSize{width < 0 ? -width : width, height < 0 ? -height : height};
}

std::optional<TImageSize> DeclaredJpegSize(const uint8_t* data, size_t size)
{
    if (size < 2 || data[0] != 0xFF || data[1] != MarkerStartOfImage)
        return std::nullopt;
    size_t i = 2;
    while (i < size) {
        const std::optional<uint8_t> next = NextMarker(data, size, i);
        if (!next)
            return std::nullopt;
        const uint8_t marker = *next;
        if (marker == MarkerEndOfImage || marker == MarkerStartOfScan)
            return std::nullopt;
        if (StandsAlone(marker))
            continue;
        if (i + 2 > size)
            return std::nullopt;
        const uint16_t length = U16BE(data + i);
        // The frame headers: SOF0 to SOF15 but for DHT, JPG and DAC.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length, precision, then the height and the width.
            if (length < 7 || i + 7 > size)
                return std::nullopt;
            return TImageSize{U16BE(data + i + 5), U16BE(data + i + 3)};
        }
        if (length < 2)
            return std::nullopt;
        i += length;
    }
    return std::nullopt;
}
