#pragma once
// Whether a BMP or JPEG file holds all of its image: the image readers fill
// what a cut file lacks and say nothing, so an open asks here first.
//
// Promises: both read only the bytes given, whatever they hold; a header
// they cannot make sense of says nothing against the file (the image
// reader then judges it).

#include <cstddef>
#include <cstdint>
#include <optional>

// The rows of pixels of a BMP file against what its header promises.
struct TBmpExtent {
    // All pixel data the header promises lies within the file.
    bool Complete = true;
    // Rows the header promises (the height without its sign), and the whole
    // rows the file holds; both 0 for a compressed image other than run
    // lengths, whose rows cannot be told.
    int32_t Rows = 0;
    int32_t RowsPresent = 0;
    // Run lengths cut inside a row: the pixels of that row (the first row
    // missing) that were read, from its left end.
    int32_t PixelsOfFirstMissingRow = 0;
    // Run lengths cut inside a record whose pixels the image reader takes
    // in one piece (an absolute run): it refuses the whole image then.
    bool CutInsideRun = false;
    // A negative height: the file's first row is the image's top row (else
    // its bottom row).
    bool TopDown = false;
    // Uncompressed rows (bit fields included): the bytes of one row, padded
    // to whole 32-bit words, and the width in pixels; both 0 for compressed
    // rows (run lengths among them), whose length only decoding tells.
    uint64_t RowBytes = 0;
    int64_t Width = 0;
    // Where the uncompressed rows start (the header's offset, or the end of
    // the headers and colour table when it lies within them, as the image
    // reader takes it); it may lie beyond the file.
    uint64_t PixelOffset = 0;
};

// An uncompressed image (bit fields included) of a Windows or OS/2 header
// promises |height| rows of ((width x bits per pixel + 31) / 32) x 4 bytes
// from where its pixels start: the pixel data offset, or the end of the
// headers, colour table and masks when the offset lies within them; a
// compressed one the image size its header states (when not 0). Run lengths
// of 8 and 4 bits are walked record by record from where the pixels start:
// they are whole when the end-of-bitmap
// code, or the end of the last row, comes before the bytes end (and the
// stated size, when not 0, is there); the rows and pixels read up to the
// cut are told as for an uncompressed image (rows from the bottom up).
TBmpExtent BmpExtent(const uint8_t* data, size_t size);

// An uncompressed BMP (bit fields included) whose file ends before the rows
// its header promises, cut to the whole rows it holds: its height (its sign
// kept, so top-down rows stay the image's top), its stated image size (when
// not 0) and its file size are rewritten in place to those rows, and the
// result is the number of bytes, from the first, that the cut file keeps.
// The image reader then decodes the picture those rows make, in time and
// memory of the order of the file, not of the header's promise. 0, with
// nothing changed, for a file that holds its rows, holds no whole row, or
// is another kind of file.
size_t CutBmpToRowsPresent(uint8_t* data, size_t size);

// The markers of a JPEG file walked from its start (segments by their
// lengths, the coded data after each start of scan up to its next marker):
// whether its end marker is reached before the bytes end. A file that does
// not start with the start-of-image marker gives true.
bool JpegHasEnd(const uint8_t* data, size_t size);

// The size in pixels a header declares, read before any pixel is decoded.
struct TImageSize {
    int64_t Width = 0;
    int64_t Height = 0;
};

// A BMP's width and height (without the sign of a top-down height), from a
// Windows or OS/2 header; none when the header is cut short, or is not a
// BMP's.
std::optional<TImageSize> DeclaredBmpSize(const uint8_t* data, size_t size);
// A JPEG's width and height from its frame header (the first SOFn before
// the first scan); none without one, or when it is cut short.
std::optional<TImageSize> DeclaredJpegSize(const uint8_t* data, size_t size);
