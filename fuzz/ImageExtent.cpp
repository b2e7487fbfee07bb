#include "fuzz/FuzzEntries.h"

#include "io/trace/ImageExtent.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// The bytes as a BMP and as a JPEG file, through the readers that judge a
// picture from its bytes before the image reader decodes it: whether the
// file holds its whole image, the size its header declares, and the cut of
// a BMP to the whole rows it holds. They read only the bytes given; what
// they tell must agree with itself.
int KbFuzzImageExtent(const uint8_t* data, size_t size)
{
    const TBmpExtent extent = BmpExtent(data, size);
    if (extent.RowsPresent < 0 || extent.RowsPresent > extent.Rows ||
        (extent.RowBytes > 0 && extent.Complete != (extent.RowsPresent == extent.Rows)))
        std::abort();
    (void)JpegHasEnd(data, size);
    (void)DeclaredBmpSize(data, size);
    (void)DeclaredJpegSize(data, size);

    // The cut works on a copy: a file it cuts holds every row it then
    // declares, as many as the whole rows the original held; any other file
    // is left as it was.
    std::vector<uint8_t> copy(data, data + size);
    const size_t kept = CutBmpToRowsPresent(copy.data(), copy.size());
    if (kept == 0) {
        if (!std::equal(copy.begin(), copy.end(), data))
            std::abort();
        return 0;
    }
    const TBmpExtent cut = BmpExtent(copy.data(), kept);
    if (kept > size || extent.Complete || !cut.Complete || cut.Rows != extent.RowsPresent ||
        cut.RowBytes != extent.RowBytes)
        std::abort();
    return 0;
}
