#pragma once
// Comparing small pictures (icons) as a person tells them apart.

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <cstdlib>

namespace kbtest {

// The icon drawn at size x size logical pixels and the device pixel ratio.
inline QImage IconPicture(const QIcon& icon, int size, qreal ratio = 1.0)
{
    return icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The number of pixels where two pictures of the same size differ clearly
// (in coverage or in brightness).
inline int ClearlyDifferentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::abs(qAlpha(p) - qAlpha(q)) > 48 || std::abs(qGray(p) - qGray(q)) > 48 ? 1 : 0;
        }
    return count;
}

} // namespace kbtest
