#pragma once
// A BMP or JPEG file read for File > Open, with what the image reader does
// not tell: whether the file held all of the picture. A BMP whose pixels
// end before its header's rows (run lengths: before their end-of-bitmap
// code, or before the size the header states), a JPEG without its end
// marker, or a JPEG the reader complained of (its warnings, which it
// otherwise only logs) is read in part. An uncompressed BMP (bit fields
// included) cut short is known so from its header and its size, before
// anything is decoded: the picture is made of the whole rows its file holds
// alone, decoded in time and memory of the order of the file whatever its
// header declares, and a file that holds no whole row is refused with the
// sizes. A run-length BMP's missing rows (and the rest of a row cut short)
// are white, not whatever the reader left there.
//
// A picture of more than MaxPicturePixels is refused from its header,
// before its pixels are decoded, with a message that gives its size; one
// below that whose pixels find no memory gets the same kind of message.
//
// Main thread only: the reader's complaints are caught through Qt's
// message handler while it reads.

#include <QImage>

#include <cstdint>
#include <string>

// The most pixels a picture may have: 256 megapixels, whose 32-bit copy
// takes 1 GiB (an A4 page at 1200 dpi and an A3 page at 600 dpi fit).
inline constexpr int64_t MaxPicturePixels = int64_t{256} << 20;

// The memory, in MiB, the image reader may take for one decoded picture:
// one 32-bit copy of the largest picture. Tests lower it to meet the lack
// of memory on small pictures.
inline int PictureAllocationLimitMiB = static_cast<int>(MaxPicturePixels * 4 >> 20);

// The refusal of a picture of width x height pixels: over MaxPicturePixels,
// or without the memory for it.
std::string PictureTooLargeMessage(int64_t width, int64_t height, bool outOfMemory);

struct TPictureFile {
    // ARGB32; null when the file could not be read as a picture at all.
    QImage Image;
    bool Partial = false;
    // The warning for a picture read in part; for a name that is not a
    // regular file (null image, nothing read), why it was refused.
    std::string Message;
};

TPictureFile ReadPictureFile(const std::string& fileName, bool isBmp);
