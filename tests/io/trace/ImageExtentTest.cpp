#include "io/trace/ImageExtent.h"

#include "tests/support/RleBmp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace image_extent_test {

namespace {

// A BMP of a 40-byte information header: 20 pixels wide, with rows of
// 60 bytes at 24 bits per pixel; the colour table (up to 8 bits) or the
// masks (bit fields) its header promises, then pixelBytes of pixel data.
std::vector<uint8_t> Bmp(int32_t height, uint16_t bits, uint32_t compression, uint32_t imageSize, size_t pixelBytes)
{
    const uint32_t tables = (bits <= 8 ? (1u << bits) * 4 : 0) + (compression == 3 ? 12 : 0);
    kbtest::TBytes b;
    b.Str("BM").U32(static_cast<uint32_t>(54 + tables + pixelBytes)).U32(0).U32(54 + tables);
    b.U32(40).I32(20).I32(height).I16(1).I16(static_cast<int16_t>(bits)).U32(compression).U32(imageSize);
    b.I32(2835).I32(2835).U32(0).U32(0);
    for (uint32_t i = 0; i < tables; ++i)
        b.U8(0);
    for (size_t i = 0; i < pixelBytes; ++i)
        b.U8(0x55);
    return b.Data();
}

// The same with the 12-byte header of OS/2 files: 20 x 10 pixels.
std::vector<uint8_t> CoreBmp(uint16_t bits, size_t pixelBytes)
{
    kbtest::TBytes b;
    b.Str("BM").U32(static_cast<uint32_t>(26 + pixelBytes)).U32(0).U32(26);
    b.U32(12).I16(20).I16(10).I16(1).I16(static_cast<int16_t>(bits));
    for (size_t i = 0; i < pixelBytes; ++i)
        b.U8(0x55);
    return b.Data();
}

TBmpExtent Extent(const std::vector<uint8_t>& bytes) { return BmpExtent(bytes.data(), bytes.size()); }

} // namespace

TEST(ImageExtent, BmpRowsAgainstItsHeader)
{
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool Complete;
        int32_t Rows, RowsPresent;
        bool TopDown;
    };
    const std::vector<uint8_t> whole = Bmp(10, 24, 0, 600, 600);
    const TCase cases[] = {
        {"whole", whole, true, 10, 10, false},
        {"bytes to spare", Bmp(10, 24, 0, 0, 640), true, 10, 10, false},
        {"cut in its fourth row", Bmp(10, 24, 0, 600, 200), false, 10, 3, false},
        {"top down, cut", Bmp(-10, 24, 0, 600, 130), false, 10, 2, true},
        {"no pixels at all", Bmp(10, 24, 0, 600, 0), false, 10, 0, false},
        // 20 pixels of 1 bit fill one 4-byte word per row.
        {"one bit, whole", Bmp(10, 1, 0, 0, 40), true, 10, 10, false},
        {"one bit, cut", Bmp(10, 1, 0, 0, 39), false, 10, 9, false},
        {"bit fields, cut", Bmp(10, 32, 3, 0, 700), false, 10, 8, false},
        // Another compression: the stated image size decides; none stated,
        // nothing can be said.
        {"JPEG inside, cut", Bmp(10, 24, 4, 300, 120), false, 0, 0, false},
        {"JPEG inside, whole", Bmp(10, 24, 4, 120, 120), true, 0, 0, false},
        {"JPEG inside, size not stated", Bmp(10, 24, 4, 0, 10), true, 0, 0, false},
        {"OS/2, whole", CoreBmp(24, 600), true, 10, 10, false},
        {"OS/2, cut", CoreBmp(24, 599), false, 10, 9, false},
        // A header that promises more rows than there are bytes anywhere.
        {"huge", Bmp(2147483647, 32, 0, 0, 16), false, 2147483647, 0, false},
        // Nothing the reader would take: no opinion.
        {"not a BMP", std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, 0, 0, false},
        {"header cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 30), true, 0, 0, false},
        {"empty", {}, true, 0, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TBmpExtent extent = Extent(c.Bytes);
        EXPECT_EQ(extent.Complete, c.Complete);
        EXPECT_EQ(extent.Rows, c.Rows);
        EXPECT_EQ(extent.RowsPresent, c.RowsPresent);
        EXPECT_EQ(extent.TopDown, c.TopDown);
    }
}

// An uncompressed BMP cut short is cut to the whole rows it holds, its
// header made to say so; the sizes are counted here from the layout (the
// 40-byte header's pictures are 20 pixels wide: rows of 60 bytes at 24
// bits, 80 at 32, from offset 54; the OS/2 one's from offset 26). Any
// other file is left alone.
TEST(ImageExtent, ACutBmpIsCutToTheWholeRowsItHolds)
{
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        int32_t Rows; // the whole rows kept; 0: left alone
        size_t Kept;
        uint32_t StatedSize; // the image size the header states after the cut
    };
    const kbtest::TRleBmp runLengths = kbtest::MakeRleBmp(false);
    // The pixel offset 0, or one inside the colour table: the image reader
    // takes the pixels after the headers and the table all the same, and
    // the cut keeps them whole.
    std::vector<uint8_t> offsetZero = Bmp(10, 24, 0, 600, 200);
    offsetZero[10] = 0;
    std::vector<uint8_t> offsetInTable = Bmp(10, 8, 0, 0, 190);
    offsetInTable[10] = 60;
    offsetInTable[11] = 0;
    const TCase cases[] = {
        {"one row short", Bmp(10, 24, 0, 600, 540), 9, 54 + 540, 540},
        {"cut in its fourth row", Bmp(10, 24, 0, 600, 200), 3, 54 + 180, 180},
        {"top down, size not stated", Bmp(-10, 24, 0, 0, 130), -2, 54 + 120, 0},
        {"far beyond its file", Bmp(2147483647, 32, 0, 0, 170), 2, 54 + 160, 0},
        {"bit fields", Bmp(10, 32, 3, 800, 700), 8, 66 + 640, 640},
        {"OS/2", CoreBmp(24, 599), 9, 26 + 540, 0},
        {"pixel offset inside the headers", offsetZero, 3, 54 + 180, 180},
        {"pixel offset inside the colour table", offsetInTable, 9, 54 + 1024 + 180, 0},
        {"whole", Bmp(10, 24, 0, 600, 600), 0, 0, 0},
        {"bytes to spare", Bmp(-10, 24, 0, 600, 640), 0, 0, 0},
        {"no whole row", Bmp(10, 24, 0, 600, 59), 0, 0, 0},
        {"run lengths, cut", runLengths.Cut(20), 0, 0, 0},
        {"JPEG inside, cut", Bmp(10, 24, 4, 300, 120), 0, 0, 0},
        {"not a BMP", std::vector<uint8_t>(64, 'P'), 0, 0, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> bytes = c.Bytes;
        const size_t kept = CutBmpToRowsPresent(bytes.data(), bytes.size());
        EXPECT_EQ(kept, c.Kept);
        if (c.Rows == 0) {
            EXPECT_EQ(bytes, c.Bytes);
            continue;
        }
        const bool os2 = bytes[14] == 12;
        const auto u32 = [&bytes](size_t at) {
            return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24;
        };
        EXPECT_EQ(u32(2), c.Kept);
        if (os2) {
            EXPECT_EQ(bytes[20] | bytes[21] << 8, c.Rows);
        } else {
            EXPECT_EQ(static_cast<int32_t>(u32(22)), c.Rows);
            EXPECT_EQ(u32(34), c.StatedSize);
        }
        // The cut file holds all it declares, and nothing else changed.
        const TBmpExtent extent = BmpExtent(bytes.data(), kept);
        EXPECT_TRUE(extent.Complete);
        EXPECT_EQ(extent.Rows, std::abs(c.Rows));
        for (const size_t at : os2 ? std::vector<size_t>{2, 20} : std::vector<size_t>{2, 22, 34})
            std::copy(c.Bytes.begin() + long(at), c.Bytes.begin() + long(at) + (os2 && at == 20 ? 2 : 4),
                      bytes.begin() + long(at));
        EXPECT_EQ(bytes, c.Bytes);
    }
}

// Run lengths cut anywhere: the rows and pixels read up to the cut, counted
// here from the records the picture was made of (8 bits: 10 bytes a row, 4
// bits: 8 bytes, each an encoded run of 3, a run of 3 as they are, an end of
// line; then the 2-byte end of the bitmap).
TEST(ImageExtent, RunLengthsAreWalkedToTheirEnd)
{
    struct TCase {
        bool FourBits;
        uint32_t Stated; // the image size the header states
        size_t Coded;    // bytes of coded pixels in the file
        bool Complete;
        int32_t Rows, Pixels;
        bool InsideRun;
    };
    const TCase cases[] = {
        {false, 0, 42, true, 4, 0, false},   // whole
        {false, 42, 42, true, 4, 0, false},  // whole, size stated
        {false, 50, 42, false, 4, 0, false}, // shorter than stated
        {false, 0, 40, true, 4, 0, false},   // every row ended, no end of bitmap
        {false, 0, 0, false, 0, 0, false},
        {false, 0, 1, false, 0, 0, false},
        {false, 0, 20, false, 2, 0, false},  // two rows
        {false, 42, 20, false, 2, 0, false},
        {false, 0, 21, false, 2, 0, false},  // a count without its pixel
        {false, 0, 22, false, 2, 3, false},  // the encoded run of the third row
        {false, 0, 24, false, 2, 3, true},   // the head of the run as it is
        {false, 0, 25, false, 2, 4, true},   // one of its pixels
        {false, 0, 27, false, 3, 0, false},  // all of it, its pad byte missing
        {true, 0, 34, true, 4, 0, false},
        {true, 34, 16, false, 2, 0, false},
        {true, 0, 18, false, 2, 3, false},
        {true, 0, 21, false, 2, 5, true},    // one byte of two pixels
        {true, 0, 22, false, 3, 0, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.FourBits ? "4" : "8") + " bits, stated " + std::to_string(c.Stated) + ", cut at " +
                     std::to_string(c.Coded));
        const kbtest::TRleBmp bmp = kbtest::MakeRleBmp(c.FourBits, c.Stated);
        ASSERT_EQ(bmp.CodedSize, c.FourBits ? 34u : 42u);
        const TBmpExtent extent = Extent(bmp.Cut(c.Coded));
        EXPECT_EQ(extent.Complete, c.Complete);
        EXPECT_EQ(extent.Rows, 4);
        EXPECT_EQ(extent.RowsPresent, c.Rows);
        EXPECT_EQ(extent.PixelsOfFirstMissingRow, c.Pixels);
        EXPECT_EQ(extent.CutInsideRun, c.InsideRun);
    }
}

namespace {

// The markers of a small baseline JPEG, its coded data with a stuffed 0xFF
// and a restart marker; the decoder is not asked, only the layout counts.
std::vector<uint8_t> JpegHead()
{
    return {0xFF, 0xD8,                                                             // start of image
            0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, // JFIF
            0xFF, 0xDB, 0x00, 0x05, 0x00, 0x01, 0x02,                               // a table
            0xFF, 0xC0, 0x00, 0x0B, 8, 0, 16, 0, 16, 1, 1, 0x11, 0};                // frame
}
std::vector<uint8_t> JpegScan()
{
    return {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 63, 0, // start of scan
            0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56, 0xD9, 0x78};
}
std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
const std::vector<uint8_t> End{0xFF, 0xD9};

} // namespace

TEST(ImageExtent, JpegEndMarker)
{
    const std::vector<uint8_t> whole = Joined({JpegHead(), JpegScan(), End});
    // A complete small picture inside the Exif segment before the image.
    std::vector<uint8_t> exif{0xFF, 0xE1, 0x00, 0x00, 'E', 'x', 'i', 'f', 0, 0};
    const std::vector<uint8_t> thumbnail = Joined({{0xFF, 0xD8}, JpegScan(), End});
    exif.insert(exif.end(), thumbnail.begin(), thumbnail.end());
    exif[3] = static_cast<uint8_t>(exif.size() - 2);
    const std::vector<uint8_t> head = JpegHead();
    const std::vector<uint8_t> withThumbnail =
        Joined({{0xFF, 0xD8}, exif, std::vector<uint8_t>(head.begin() + 2, head.end()), JpegScan()});
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool End;
    };
    const TCase cases[] = {
        {"whole", whole, true},
        {"bytes after the end", Joined({whole, {0, 0, 0x41}}), true},
        {"fill bytes before the end", Joined({JpegHead(), JpegScan(), {0xFF, 0xFF}, End}), true},
        {"stray bytes between segments", Joined({JpegHead(), {0x00, 0x41}, JpegScan(), End}), true},
        {"cut in the coded data", Joined({JpegHead(), JpegScan()}), false},
        {"cut after a lone 0xFF", Joined({JpegHead(), JpegScan(), {0xFF}}), false},
        {"cut inside a segment", std::vector<uint8_t>(whole.begin(), whole.begin() + 12), false},
        {"cut inside a length", std::vector<uint8_t>(whole.begin(), whole.begin() + 23), false},
        {"the thumbnail's end only", withThumbnail, false},
        {"the thumbnail and the image whole", Joined({withThumbnail, End}), true},
        {"a length below 2", Joined({{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}, End}), false},
        {"not a JPEG", {'B', 'M', 0, 0}, true},
        {"empty", {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(JpegHasEnd(c.Bytes.data(), c.Bytes.size()), c.End);
    }
}

TEST(ImageExtent, DeclaredSizesAreReadFromTheHeadersAlone)
{
    // The JPEG's frame says 16 x 16; its height and width rewritten.
    std::vector<uint8_t> jpeg = Joined({JpegHead(), JpegScan(), End});
    const size_t frame = 27; // after the start, the JFIF segment and the table
    ASSERT_EQ(jpeg[frame + 1], 0xC0);
    jpeg[frame + 5] = 0xA2; // height 0xA205 = 41,477
    jpeg[frame + 6] = 0x05;
    jpeg[frame + 7] = 0x19; // width 0x1934 = 6,452
    jpeg[frame + 8] = 0x34;
    std::vector<uint8_t> progressive = jpeg;
    progressive[frame + 1] = 0xC2;
    std::vector<uint8_t> huffmanFirst = jpeg; // a DHT marker is no frame
    huffmanFirst[frame + 1] = 0xC4;
    const std::vector<uint8_t> cutInFrame(jpeg.begin(), jpeg.begin() + long(frame) + 8);
    kbtest::TBytes bmp;
    bmp.Str("BM").U32(0).U32(0).U32(54).U32(40).I32(17).I32(-15790321).I16(1).I16(24).U32(0).U32(0);
    bmp.I32(0).I32(0).U32(0).U32(0);
    kbtest::TBytes os2;
    os2.Str("BM").U32(0).U32(0).U32(26).U32(12).I16(300).I16(200).I16(1).I16(24);
    const std::vector<uint8_t> cutBmp(bmp.Data().begin(), bmp.Data().begin() + 30);
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        bool Bmp;
        int64_t Width, Height; // 0: none
    } cases[] = {
        {"jpeg", jpeg, false, 6452, 41477},
        {"progressive", progressive, false, 6452, 41477},
        {"dht in place of the frame", huffmanFirst, false, 0, 0},
        {"jpeg cut in its frame", cutInFrame, false, 0, 0},
        {"no jpeg", bmp.Data(), false, 0, 0},
        {"top-down bmp", bmp.Data(), true, 17, 15790321},
        {"os/2 bmp", os2.Data(), true, 300, 200},
        {"bmp cut in its header", cutBmp, true, 0, 0},
        {"no bmp", jpeg, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TImageSize> size =
            c.Bmp ? DeclaredBmpSize(c.Bytes.data(), c.Bytes.size()) : DeclaredJpegSize(c.Bytes.data(), c.Bytes.size());
        ASSERT_EQ(size.has_value(), c.Width != 0);
        if (size) {
            EXPECT_EQ(size->Width, c.Width);
            EXPECT_EQ(size->Height, c.Height);
        }
    }
}

} // namespace image_extent_test
