/*
 * Turns artwork URLs into decoded images, cached by URL: image() answers from the cache at once,
 * and otherwise starts one fetch per URL and answers with a null image until that fetch ends. An
 * http or https URL goes to a download module loaded on first use, and the returned body is
 * decoded on a worker thread; a file URL is read and decoded together on a worker thread. Results
 * come back through keep(), which caches them, failures as null images, drops the oldest entries
 * past the capacity and emits arrived() for a real picture.
 */
#include "platform/linux/media/ArtworkFetcher.h"

#include "platform/PlatformLog.h"
#include "platform/RegularFile.h"
#include "platform/linux/PluginModule.h"
#include "platform/linux/media/ArtworkDownloadModule.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The picture in `data`, scaled down to fit `maxSide` square; null when it is none. Runs on a
// worker thread.
QImage decodeImage(const QByteArray& data, int maxSide) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size comes from the header alone; it is invalid when the format does not give one up
    // front, and then neither check below applies.
    const QSize size = reader.size();
    // A few bytes can claim a huge picture; no artwork needs more than this.
    constexpr qint64 maxPixels = 8192LL * 8192LL;
    // For example, a claimed 10000 x 8000 is 80,000,000 pixels, above the 67,108,864 allowed, so
    // it is refused without being decoded.
    if (size.isValid() && qint64(size.width()) * size.height() > maxPixels)
        return {};
    // Scaling during decoding: 4000 x 3000 with maxSide 512 is read as 512 x 384.
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // Covers a size that was unknown before reading, or a format that ignored the scaled size.
    if (!image.isNull() && (image.width() > maxSide || image.height() > maxSide))
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// At most `maxBytes` of the regular file at `path`; empty when it is no regular file, is larger
// or cannot be read. Runs on a worker thread.
QByteArray readSmallFile(const QString& path, qint64 maxBytes) {
    QByteArray data;
    if (RegularFile::read(path, &data, nullptr, maxBytes) != RegularFile::Opened::ok)
        return {};
    // More than maxBytes also gives empty, so an oversized file never reaches the decoder.
    return data.size() > maxBytes ? QByteArray() : data;
}

} // namespace

ArtworkFetcher::ArtworkFetcher(QObject* parent) : ArtworkFetcher(Limits{}, parent) {}

ArtworkFetcher::ArtworkFetcher(const Limits& limits, QObject* parent) : QObject(parent), m_limits(limits) {}

ArtworkFetcher::~ArtworkFetcher() = default;

QImage ArtworkFetcher::image(const QUrl& url) {
    // A hit may be a cached null image from a failed fetch. A lookup does not move the URL in the
    // eviction order.
    if (const auto found = m_images.constFind(url); found != m_images.constEnd())
        return *found;
    // A fetch already running for this URL is not started twice.
    if (m_inFlight.contains(url))
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        m_inFlight.insert(url);
        download(url);
    } else if (scheme == QLatin1String("file") && !url.toLocalFile().isEmpty()) {
        m_inFlight.insert(url);
        readFile(url);
    }
    return {};
}

bool ArtworkFetcher::loadDownloader() {
    if (m_downloader)
        return true;
    // The earlier failure is remembered, so later downloads fail at once instead of loading again.
    if (m_downloadUnavailable)
        return false;
    // Never unloaded: replies made by its code may still be delivered until the program ends.
    const PluginModuleEntry loaded =
        loadPluginModuleEntry(pluginModuleCandidates(QStringLiteral("libbrimlark_artwork_download.so")),
                              artworkDownloadModuleEntry);
    if (!loaded.function) {
        m_downloadUnavailable = true;
        qCWarning(lcPlatform, "artwork downloads are off: the download module could not be loaded: %s",
                  qUtf8Printable(loaded.error));
        return false;
    }
    using Entry = const ArtworkDownloadModule* (*)();
    // The entry hands back the module's functions; one downloader, made with this fetcher, serves
    // every download.
    m_downloadModule = reinterpret_cast<Entry>(loaded.function)();
    m_downloader = m_downloadModule->create(this);
    return true;
}

void ArtworkFetcher::download(const QUrl& url) {
    if (!loadDownloader()) {
        // The null image takes the URL out of m_inFlight and keeps it from being asked for again
        // while it is cached.
        keep(url, {});
        return;
    }
    // The body may arrive after the fetcher is gone; it is then dropped.
    QPointer<ArtworkFetcher> self(this);
    m_downloadModule->get(m_downloader, url, m_limits.maxBytes, int(m_limits.deadline.count()),
                          [self, url](const QByteArray& body) {
                              if (self)
                                  self->decode(url, body);
                          });
}

void ArtworkFetcher::readFile(const QUrl& url) {
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url] {
        // deleteLater, because the watcher is still emitting the signal being handled.
        watcher->deleteLater();
        keep(url, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        [path = url.toLocalFile(), maxBytes = m_limits.maxBytes, maxSide = m_limits.maxSide] {
            return decodeImage(readSmallFile(path, maxBytes), maxSide);
        }));
}

void ArtworkFetcher::decode(const QUrl& url, const QByteArray& data) {
    // An empty body is kept as a failure without starting a worker.
    if (data.isEmpty()) {
        keep(url, {});
        return;
    }
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, url] {
        watcher->deleteLater();
        keep(url, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(decodeImage, data, m_limits.maxSide));
}

void ArtworkFetcher::keep(const QUrl& url, const QImage& image) {
    m_inFlight.remove(url);
    // Removing and re-appending puts the most recently kept URL last, so takeFirst evicts the
    // oldest. With capacity 2, keeping A, B and then C evicts A.
    m_order.removeAll(url);
    m_order.append(url);
    m_images.insert(url, image);
    while (m_order.size() > m_limits.capacity)
        m_images.remove(m_order.takeFirst());
    // Failures are cached silently.
    if (!image.isNull())
        emit arrived(url);
}
