#pragma once
// The resolution a BMP or JPEG file states in its header; the open-geometry
// panel sizes a placed image with it.
//
// Promises:
// - The file readers raise std::runtime_error when the file cannot be opened
//   (the caller's file-open error). The byte readers take a header that is
//   already in memory; the fuzz target and the tests use them.
// - Damaged headers never read past the bytes given: a BMP too short for
//   its headers, or one that does not start with "BM", raises ECADFileNotValid
//   with a plain reason; a JPEG whose density would lie
//   beyond the bytes read leaves the caller's values as they were.

#include <cstddef>
#include <cstdint>
#include <string>

// The 14-byte file header, then the information header. A Windows
// information header (40 bytes or more) gives bits per pixel (offset 14),
// compressed (the 32-bit compression at offset 16 is not 0) and the
// resolutions in dots per inch: pixels per metre (offsets 24 and 28)
// divided by 39.37007874015748, rounded half to even. The 12-byte header of
// OS/2 files gives its bits per pixel (offset 10), not compressed and both
// resolutions 0, since it states none.
void ReadBmpInfo(const std::string& fileName, uint16_t& bitsPerPixel, bool& compressed, int32_t& resolutionX,
                 int32_t& resolutionY);
void ReadBmpInfoFromBytes(const uint8_t* data, size_t size, uint16_t& bitsPerPixel, bool& compressed,
                          int32_t& resolutionX, int32_t& resolutionY);
// The same with the header's compression itself (0 none, 1 RLE8, 2 RLE4,
// 3 bit fields, ...; 0 for the OS/2 header) instead of whether it is not 0.
void ReadBmpInfo(const std::string& fileName, uint16_t& bitsPerPixel, uint32_t& compression, int32_t& resolutionX,
                 int32_t& resolutionY);
void ReadBmpInfoFromBytes(const uint8_t* data, size_t size, uint16_t& bitsPerPixel, uint32_t& compression,
                          int32_t& resolutionX, int32_t& resolutionY);

// The density unit of a JFIF header: 0 states none (an aspect ratio only),
// 1 dots per inch, 2 dots per centimetre; other values are unknown units.
enum class TJpegDensityUnit : uint8_t { None = 0, PerInch = 1, PerCentimetre = 2 };

// Searches the first 50 bytes for "JFIF" and a zero byte; when found, the
// byte 7 after the "J" is the density unit and the two big-endian 16-bit
// values after it are the X and Y density. Without the marker, or when the
// file ends before the densities, all three outputs stay unchanged.
// Returns whether the densities were read.
bool ReadJpegDensity(const std::string& fileName, uint8_t& unit, uint16_t& densityX, uint16_t& densityY);
bool ReadJpegDensityFromBytes(const uint8_t* data, size_t size, uint8_t& unit, uint16_t& densityX,
                              uint16_t& densityY);
