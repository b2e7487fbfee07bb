#pragma once
// Whether a BMP or JPEG file holds all of its image: the image readers fill
// what a cut file lacks and say nothing, so an open asks here first.
//
// Promises: both read only the bytes given, whatever they hold; a header
// they cannot make sense of says nothing against the file (the image
// reader then judges it).

#include <cstddef>
#include <cstdint>

// The rows of pixels of a BMP file against what its header promises.
struct TBmpExtent {
    // All pixel data the header promises lies within the file.
    bool Complete = true;
    // Rows the header promises (the height without its sign), and the whole
    // rows the file holds; both 0 for a compressed image, whose rows have
    // no fixed size.
    int32_t Rows = 0;
    int32_t RowsPresent = 0;
    // A negative height: the file's first row is the image's top row (else
    // its bottom row).
    bool TopDown = false;
};

// An uncompressed image (bit fields included) of a Windows or OS/2 header
// promises |height| rows of ((width x bits per pixel + 31) / 32) x 4 bytes
// from the pixel data offset; a compressed one the image size its header
// states (when not 0).
TBmpExtent BmpExtent(const uint8_t* data, size_t size);

// The markers of a JPEG file walked from its start (segments by their
// lengths, the coded data after each start of scan up to its next marker):
// whether its end marker is reached before the bytes end. A file that does
// not start with the start-of-image marker gives true.
bool JpegHasEnd(const uint8_t* data, size_t size);
