#pragma once
// A BMP or JPEG file read for File > Open, with what the image reader does
// not tell: whether the file held all of the picture. A BMP whose pixels
// end before its header's rows (run lengths: before their end-of-bitmap
// code, or before the size the header states), a JPEG without its end
// marker, or a JPEG
// the reader complained of (its warnings, which it otherwise only logs)
// is read in part; a BMP's missing rows (and the rest of a row cut short)
// are white, not whatever the reader left there.
//
// Main thread only: the reader's complaints are caught through Qt's
// message handler while it reads.

#include <QImage>

#include <string>

struct TPictureFile {
    // ARGB32; null when the file could not be read as a picture at all.
    QImage Image;
    bool Partial = false;
    // The warning for a picture read in part; for a name that is not a
    // regular file (null image, nothing read), why it was refused.
    std::string Message;
};

TPictureFile ReadPictureFile(const std::string& fileName, bool isBmp);
