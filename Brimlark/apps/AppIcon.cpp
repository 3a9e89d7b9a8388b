#include "Brimlark/apps/AppIcon.h"

#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/SymbolIcon.h"
#include "platform/RegularFile.h"

#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPainter>

namespace {

// Larger than any icon an application ships.
constexpr qint64 maxIconFileBytes = 8 * 1024 * 1024;

// The icon file at `path`, drawn to fit `side` pixels. Read here rather than by QIcon, which opens
// the file on the thread that paints: a FIFO or a device named as the icon would hold it.
QPixmap iconFile(const QString& path, int side) {
    QByteArray bytes;
    if (RegularFile::read(path, &bytes, nullptr, maxIconFileBytes) != RegularFile::Opened::ok ||
        bytes.size() > maxIconFileBytes)
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Drawn at the size shown: an SVG stays sharp, a large picture is not decoded whole.
    if (const QSize natural = reader.size(); natural.isValid() && !natural.isEmpty())
        reader.setScaledSize(natural.scaled(side, side, Qt::KeepAspectRatio));
    return QPixmap::fromImage(reader.read());
}

} // namespace

QPixmap appIconPixmap(const QString& icon, int size, int fallbackSize, qreal devicePixelRatio) {
    QPixmap canvas(QSize(size, size) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!icon.isEmpty()) {
        QPixmap drawn;
        if (QDir::isAbsolutePath(icon)) {
            drawn = iconFile(icon, qRound(size * devicePixelRatio));
            drawn.setDevicePixelRatio(devicePixelRatio);
        } else if (const QIcon themed = QIcon::fromTheme(icon); !themed.isNull()) {
            drawn = themed.pixmap(QSize(size, size), devicePixelRatio);
        }
        if (!drawn.isNull()) {
            QSizeF shown = drawn.deviceIndependentSize();
            shown.scale(QSizeF(size, size), Qt::KeepAspectRatio);
            painter.drawPixmap(
                QRectF(QPointF((size - shown.width()) / 2, (size - shown.height()) / 2), shown), drawn,
                QRectF(drawn.rect()));
            return canvas;
        }
    }
    const qreal offset = (size - fallbackSize) / 2.0;
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, QRectF(offset, offset, fallbackSize, fallbackSize), QStringLiteral("app.fill"),
                BrimlarkTheme::warning());
    return canvas;
}
