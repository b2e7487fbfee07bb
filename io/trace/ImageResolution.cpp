/*
 * Reads the bits per pixel, compression and resolution of a BMP, or the JFIF density of a JPEG,
 * from the first bytes of its file. Each file reader takes only a head of the file through
 * ReadHead, just long enough for the fields it reads, and hands it to the matching byte reader.
 * The byte reader checks the length before each read. The bool overloads call the compression
 * overloads and keep only whether the compression is not 0.
 */
#include "io/trace/ImageResolution.h"

#include "core/model/CADSysException.h"
#include "core/file/Stream.h"
#include "io/trace/HeaderBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Bytes searched for the JFIF marker; ReadJpegDensity reads no more than this, so a marker lying
// further in is never found.
constexpr size_t JpegSearchSize = 50;
// Inches per metre: a pixels-per-metre value divided by it gives dots per inch.
constexpr double MetresPerInchInverse = 39.37007874015748;

// Example: 2835 pixels per metre / 39.37 = 72.01, which rounds to 72 dots per inch.
int32_t DotsPerInch(uint32_t pixelsPerMetreBits)
{
    // The field's bits are read as a signed 32-bit count, so a value with its top bit set gives a
    // negative resolution rather than a huge one.
    const double perMetre = static_cast<int32_t>(pixelsPerMetreBits);
    // Ties to even under the default rounding mode; |value| stays far below
    // the int32 range (2^31 / 39.37).
    return static_cast<int32_t>(std::nearbyint(perMetre / MetresPerInchInverse));
}

// Up to count bytes from the start of the file (fewer when it is shorter).
std::vector<uint8_t> ReadHead(const std::string& fileName, size_t count)
{
    TFileStream file(fileName, TFileStream::TMode::OpenRead);
    const int64_t size = file.Size();
    // A negative size gives an empty head, which ReadBmpInfoFromBytes rejects with an exception
    // and ReadJpegDensityFromBytes answers with false.
    const size_t take = size < 0 ? 0 : std::min(count, static_cast<size_t>(size));
    std::vector<uint8_t> bytes(take);
    if (take > 0)
        file.ReadBuffer(bytes.data(), take);
    return bytes;
}

} // namespace

void ReadBmpInfoFromBytes(const uint8_t* data, size_t size, uint16_t& bitsPerPixel, uint32_t& compression,
                          int32_t& resolutionX, int32_t& resolutionY)
{
    // Four bytes past the file header are needed to read the information header's own size, which
    // picks the layout below.
    if (size < BmpFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        throw ECADFileNotValid("ReadBmpInfo: Not a BMP file.");
    const uint8_t* info = data + BmpFileHeaderSize;
    const size_t available = size - BmpFileHeaderSize;
    const uint32_t headerSize = U32LE(info);
    // The header size tells the layouts apart: the OS/2 core header has no compression or
    // resolution fields, so those come out 0. Any other size below the Windows information header
    // is refused.
    if (headerSize == BmpCoreHeaderSize) {
        if (available < BmpCoreHeaderSize)
            throw ECADFileNotValid("ReadBmpInfo: The BMP header is cut short.");
        bitsPerPixel = U16LE(info + 10);
        compression = 0;
        resolutionX = resolutionY = 0;
        return;
    }
    if (headerSize < BmpInfoHeaderSize || available < BmpInfoHeaderSize)
        throw ECADFileNotValid("ReadBmpInfo: The BMP header is cut short.");
    bitsPerPixel = U16LE(info + 14);
    compression = U32LE(info + 16);
    resolutionX = DotsPerInch(U32LE(info + 24));
    resolutionY = DotsPerInch(U32LE(info + 28));
}

// Calls the compression overload and keeps only whether the compression is not 0; its exceptions
// pass straight through.
void ReadBmpInfoFromBytes(const uint8_t* data, size_t size, uint16_t& bitsPerPixel, bool& compressed,
                          int32_t& resolutionX, int32_t& resolutionY)
{
    uint32_t compression = 0;
    ReadBmpInfoFromBytes(data, size, bitsPerPixel, compression, resolutionX, resolutionY);
    compressed = compression != 0;
}

void ReadBmpInfo(const std::string& fileName, uint16_t& bitsPerPixel, uint32_t& compression, int32_t& resolutionX,
                 int32_t& resolutionY)
{
    // The fields read from the Windows header end at offset 31, so a head of both headers is
    // enough even when the file carries a longer header version.
    const std::vector<uint8_t> head = ReadHead(fileName, BmpFileHeaderSize + BmpInfoHeaderSize);
    ReadBmpInfoFromBytes(head.data(), head.size(), bitsPerPixel, compression, resolutionX, resolutionY);
}

void ReadBmpInfo(const std::string& fileName, uint16_t& bitsPerPixel, bool& compressed, int32_t& resolutionX,
                 int32_t& resolutionY)
{
    uint32_t compression = 0;
    ReadBmpInfo(fileName, bitsPerPixel, compression, resolutionX, resolutionY);
    compressed = compression != 0;
}

bool ReadJpegDensityFromBytes(const uint8_t* data, size_t size, uint8_t& unit, uint16_t& densityX,
                              uint16_t& densityY)
{
    // The five bytes "JFIF" plus zero begin the identifier. Two version bytes follow them, so the
    // unit sits 7 bytes after the "J" and the densities at 8 and 10.
    static constexpr char marker[] = "JFIF"; // with its terminating zero: 5 bytes
    constexpr size_t markerSize = sizeof(marker);
    constexpr size_t unitOffset = 7;
    constexpr size_t densityOffset = 8;
    const size_t searched = std::min(size, JpegSearchSize);
    // Only the first marker counts: once one matches, the result is decided there, even when its
    // densities fall outside the head. For a marker at i = 45 of 50 bytes the densities would end
    // at byte 57, so the result is false.
    for (size_t i = 0; i + markerSize <= searched; ++i) {
        if (std::memcmp(data + i, marker, markerSize) != 0)
            continue;
        // The densities must lie within the bytes read.
        if (i + densityOffset + 4 > searched)
            return false;
        unit = data[i + unitOffset];
        densityX = U16BE(data + i + densityOffset);
        densityY = U16BE(data + i + densityOffset + 2);
        return true;
    }
    return false;
}

bool ReadJpegDensity(const std::string& fileName, uint8_t& unit, uint16_t& densityX, uint16_t& densityY)
{
    const std::vector<uint8_t> head = ReadHead(fileName, JpegSearchSize);
    return ReadJpegDensityFromBytes(head.data(), head.size(), unit, densityX, densityY);
}
