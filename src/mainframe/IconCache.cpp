#include "mainframe/IconCache.h"


#include <QFile>
#include <QPixmap>

namespace IconCache {

namespace {
constexpr int kMenuImageSize = 16;
constexpr int kToolBarImageSize = 32;
const QString kFolder = QStringLiteral("ico/");
} // namespace

std::string FileName(const std::string& address)
{
    // "/" never occurs inside a multi-byte UTF-8 character, so a byte search is exact.
    const std::size_t slash = address.rfind('/');
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

bool IsUsableName(const std::string& name)
{
    // An address that ends in a folder names no icon, for the menu's "s_" files neither.
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("\\:") == std::string::npos;
}

QString MenuIconPath(const std::string& name) { return kFolder + QStringLiteral("s_") + QString::fromStdString(name); }

QString ToolBarIconPath(const std::string& name) { return kFolder + QString::fromStdString(name); }

std::string NativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QImage LoadBitmap(const QString& path)
{
    QImage image(path);
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(pixel[x]);
            pixel[x] = qRgba(qRed(pixel[x]) * alpha / 255, qGreen(pixel[x]) * alpha / 255,
                             qBlue(pixel[x]) * alpha / 255, alpha);
        }
    }
    // The bits stay as computed; they are premultiplied from now on.
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QIcon MenuImage(const QImage& bitmap)
{
    if (bitmap.isNull())
        return {};
    const QImage corner = bitmap.copy(0, 0, kMenuImageSize, kMenuImageSize)
                              .convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                        : QImage::Format_RGB32);
    // The colours are drawn as they are, alpha ignored, and black is left out.
    QImage keyed(corner.size(), QImage::Format_ARGB32);
    for (int y = 0; y < corner.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(corner.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < corner.width(); ++x) {
            const QRgb colour = from[x] & RGB_MASK;
            to[x] = colour == 0 ? 0 : (colour | ~RGB_MASK);
        }
    }
    return QIcon(QPixmap::fromImage(keyed));
}

QIcon ToolBarImage(const QImage& bitmap)
{
    if (bitmap.isNull())
        return {};
    // A square picture larger than a button is an icon made for sharper screens: the
    // button takes it whole, so that at 125 % or 150 % it is drawn down from its own
    // pixels instead of up from 32.
    if (bitmap.width() == bitmap.height() && bitmap.width() > kToolBarImageSize) {
        QIcon icon(QPixmap::fromImage(
            bitmap.scaled(kToolBarImageSize, kToolBarImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        icon.addPixmap(QPixmap::fromImage(bitmap));
        return icon;
    }
    return QIcon(QPixmap::fromImage(bitmap.copy(0, 0, kToolBarImageSize, kToolBarImageSize)));
}

} // namespace IconCache
