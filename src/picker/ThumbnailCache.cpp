#include "picker/ThumbnailCache.h"

#include <QMetaObject>
#include <QPainter>

namespace pellora {

namespace {

// Decoding is memory-heavy: two at a time keep a burst of large screenshots in check.
constexpr int decodingThreads = 2;

} // namespace

ThumbnailCache::ThumbnailCache(QSize tilePixels, int maximumEntries, QObject *parent,
                               Scaling scaling)
    : QObject(parent)
    , m_tilePixels(tilePixels)
    , m_scaling(scaling)
    , m_thumbnails(maximumEntries)
{
    m_workers.setMaxThreadCount(decodingThreads);
}

ThumbnailCache::~ThumbnailCache()
{
    m_workers.clear();
    m_workers.waitForDone();
}

QString ThumbnailCache::keyOf(const ClipboardItem &item)
{
    QString key = item.id().toString(QUuid::WithoutBraces);
    for (const ClipboardRepresentation &representation : item.imageRepresentations())
        key += u'/' + representation.contentHash.toString();
    return key;
}

ThumbnailCache::Thumbnail ThumbnailCache::thumbnail(const ClipboardItem &item)
{
    if (item.imageRepresentations().isEmpty())
        return {State::none, {}};
    const QString key = keyOf(item);
    if (const Thumbnail *known = m_thumbnails.object(key))
        return *known;
    if (m_pending.contains(key))
        return {State::pending, {}};

    m_pending.insert(key);
    const QSize tile = m_tilePixels;
    const Scaling scaling = m_scaling;
    m_workers.start([this, item, key, tile, scaling] {
        const std::optional<QImage> image = item.firstImage();
        QImage scaled;
        if (image)
            scaled = scaling == Scaling::fill ? scaledToFill(*image, tile)
                                              : scaledToFit(*image, tile);
        QMetaObject::invokeMethod(
            this, [this, key, id = item.id(), scaled] { finish(key, id, scaled); },
            Qt::QueuedConnection);
    });
    return {State::pending, {}};
}

void ThumbnailCache::finish(const QString &key, const QUuid &itemID, const QImage &image)
{
    m_pending.remove(key);
    m_thumbnails.insert(key, new Thumbnail{image.isNull() ? State::none : State::ready, image});
    Q_EMIT thumbnailReady(itemID);
}

void ThumbnailCache::waitForPending()
{
    m_workers.waitForDone();
}

QImage ThumbnailCache::scaledToFill(const QImage &image, QSize tilePixels)
{
    if (image.isNull() || tilePixels.isEmpty())
        return {};
    const QImage scaled =
        image.scaled(tilePixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect middle(QPoint((scaled.width() - tilePixels.width()) / 2,
                              (scaled.height() - tilePixels.height()) / 2),
                       tilePixels);
    return scaled.copy(middle).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ThumbnailCache::scaledToFit(const QImage &image, QSize tilePixels)
{
    if (image.isNull() || tilePixels.isEmpty())
        return {};
    const QImage fitting = image.width() <= tilePixels.width() && image.height() <= tilePixels.height()
                               ? image
                               : image.scaled(tilePixels, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation);
    return fitting.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace pellora
