#include "app/PictureFile.h"

#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "io/trace/ImageExtent.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// What the image plugins log while it lives; every other message goes on
// to the handler installed before.
class TReaderComplaints {
public:
    TReaderComplaints() : m_Previous(qInstallMessageHandler(&TReaderComplaints::Handle)) { s_Current = this; }
    ~TReaderComplaints()
    {
        s_Current = nullptr;
        qInstallMessageHandler(m_Previous);
    }
    TReaderComplaints(const TReaderComplaints&) = delete;
    TReaderComplaints& operator=(const TReaderComplaints&) = delete;

    const std::vector<std::string>& Texts() const { return m_Texts; }
    // The reader was refused the memory for the picture (its allocation
    // limit, or the system's).
    bool OutOfMemory() const
    {
        return m_OutOfMemory || std::any_of(m_Texts.begin(), m_Texts.end(), [](const std::string& text) {
                   return text.find("allocation limit") != std::string::npos;
               });
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        const std::string_view category = context.category ? context.category : "";
        // QImage says so when it finds no memory for the picture.
        if (s_Current && text.contains(QLatin1String("out of memory")))
            s_Current->m_OutOfMemory = true;
        if (s_Current && category.starts_with("qt.gui.imageio") && type != QtDebugMsg && type != QtInfoMsg) {
            s_Current->m_Texts.push_back(text.toStdString());
            return;
        }
        if (s_Current && s_Current->m_Previous)
            s_Current->m_Previous(type, context, text);
    }

    static inline TReaderComplaints* s_Current = nullptr;
    QtMessageHandler m_Previous;
    std::vector<std::string> m_Texts;
    bool m_OutOfMemory = false;
};

// Zero bytes that complete the longest run of pixels as they are (255
// pixels of 8 bits and its pad byte); the image reader takes what follows
// as ends of lines.
constexpr int RunFill = 256;

void WhitenMissingRows(QImage& image, const TBmpExtent& extent)
{
    if (extent.Rows != image.height() || extent.RowsPresent >= extent.Rows)
        return;
    const int missing = extent.Rows - extent.RowsPresent;
    // The file holds its rows from the bottom up, unless it says otherwise.
    const int first = extent.TopDown ? extent.RowsPresent : 0;
    // The first row missing in file order keeps the pixels read at its left.
    const int cutRow = extent.TopDown ? first : first + missing - 1;
    for (int y = first; y < first + missing; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int from = y == cutRow ? std::clamp(extent.PixelsOfFirstMissingRow, 0, image.width()) : 0;
        std::fill(row + from, row + image.width(), qRgb(255, 255, 255));
    }
}

// ReadPictureFile, which catches what finds no memory.
TPictureFile ReadPicture(const std::string& fileName, bool isBmp)
{
    TPictureFile picture;
    // Before the open, which would block on a named pipe.
    picture.Message = NotARegularFile(fileName);
    if (!picture.Message.empty())
        return picture;
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return picture;
    QByteArray bytes = file.readAll();
    file.close();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());
    const TBmpExtent extent = isBmp ? BmpExtent(data, size) : TBmpExtent{};
    const bool jpegEnds = isBmp || JpegHasEnd(data, size);
    // The size the header declares, before the image reader (whose own
    // header checks may refuse it without a word) decodes anything.
    const std::optional<TImageSize> declared = isBmp ? DeclaredBmpSize(data, size) : DeclaredJpegSize(data, size);
    if (declared && declared->Width * declared->Height > MaxPicturePixels) {
        picture.Message = PictureTooLargeMessage(declared->Width, declared->Height, false);
        return picture;
    }
    // Uncompressed rows that end early: the picture is the whole rows the
    // file holds, decoded alone (the header's promise may be far beyond the
    // file), or nothing when it holds none.
    const bool rowsCut = isBmp && !extent.Complete && extent.RowBytes > 0;
    if (rowsCut && extent.RowsPresent == 0) {
        picture.Message = LangFormat(LangText(LangKeys::String::BmpNoWholeRow),
                                     {std::to_string(extent.Width), std::to_string(extent.Rows),
                                      std::to_string(extent.RowBytes),
                                      std::to_string(size > extent.PixelOffset ? size - extent.PixelOffset : 0)});
        return picture;
    }
    if (rowsCut)
        bytes.truncate(static_cast<qsizetype>(CutBmpToRowsPresent(reinterpret_cast<uint8_t*>(bytes.data()), size)));
    // The image reader refuses a whole picture whose run of pixels as they
    // are was cut short: the run is filled up (and whitened with the rest).
    if (extent.CutInsideRun)
        bytes.append(QByteArray(RunFill, '\0'));

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, isBmp ? "bmp" : "jpeg");
    reader.setAllocationLimit(PictureAllocationLimitMiB);
    QImage loaded;
    std::vector<std::string> complaints;
    QSize readerSize;
    bool outOfMemory = false;
    {
        const TReaderComplaints listening;
        // The header's size, before any pixel is decoded.
        readerSize = reader.size();
        if (readerSize.isValid() && int64_t{readerSize.width()} * readerSize.height() > MaxPicturePixels) {
            picture.Message = PictureTooLargeMessage(readerSize.width(), readerSize.height(), false);
            return picture;
        }
        loaded = reader.read();
        complaints = listening.Texts();
        outOfMemory = listening.OutOfMemory();
    }
    if (loaded.isNull()) {
        if (outOfMemory && declared)
            picture.Message = PictureTooLargeMessage(declared->Width, declared->Height, true);
        else if (outOfMemory && readerSize.isValid())
            picture.Message = PictureTooLargeMessage(readerSize.width(), readerSize.height(), true);
        return picture;
    }
    picture.Image = loaded.convertToFormat(QImage::Format_ARGB32);
    if (picture.Image.isNull()) {
        picture.Message = PictureTooLargeMessage(loaded.width(), loaded.height(), true);
        return picture;
    }

    if (isBmp) {
        if (rowsCut) {
            picture.Partial = true;
            picture.Message = LangFormat(LangText(LangKeys::String::BmpRowsCut),
                                         {std::to_string(extent.Width), std::to_string(extent.Rows),
                                          std::to_string(extent.RowsPresent)});
        } else if (!extent.Complete) {
            WhitenMissingRows(picture.Image, extent);
            picture.Partial = true;
            picture.Message = LangText(LangKeys::String::BmpPartlyRead);
        }
        return picture;
    }
    std::string reason;
    if (!jpegEnds)
        reason = LangText(LangKeys::String::JpegCutShort);
    else if (!complaints.empty())
        reason = complaints.front();
    if (!reason.empty()) {
        picture.Partial = true;
        picture.Message = LangFormat(LangText(LangKeys::String::JpegPartlyRead), {reason});
    }
    return picture;
}

} // namespace

std::string PictureTooLargeMessage(int64_t width, int64_t height, bool outOfMemory)
{
    char megapixels[32];
    std::snprintf(megapixels, sizeof megapixels, "%.1f", double(width) * double(height) / 1e6);
    return LangFormat(LangText(outOfMemory ? LangKeys::String::PictureNoMemory : LangKeys::String::PictureTooLarge),
                      {std::to_string(width), std::to_string(height), megapixels});
}

TPictureFile ReadPictureFile(const std::string& fileName, bool isBmp)
{
    TPictureFile picture;
    try {
        return ReadPicture(fileName, isBmp);
    } catch (const std::bad_alloc&) {
        // The file's bytes, or a copy the reader makes, found no memory.
        picture.Message = LangText(LangKeys::String::OutOfMemory);
        return picture;
    }
}
