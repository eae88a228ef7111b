#pragma once

#include "model/ClipboardItem.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUuid>

namespace pellora {

// The small pictures of image items, made away from painting: the first image that loads,
// passes its size and hash check and decodes within the pixel bound is decoded on a worker
// thread, scaled once to fill the tile, and kept (a bounded number of them). Painting only
// asks, and is told when a picture it asked for is ready. Main thread only.
class ThumbnailCache : public QObject {
    Q_OBJECT

public:
    enum class State {
        // Being made; ask again after thumbnailReady.
        pending,
        ready,
        // The item has no image that decodes: its kind's symbol stands in.
        none,
    };
    struct Thumbnail {
        State state = State::none;
        QImage image;
    };

    // How a picture meets its tile: covering it (the middle kept) or fitting inside it whole.
    enum class Scaling { fill, fit };

    // tilePixels: the tile's size in device pixels; maximumEntries: how many are kept.
    explicit ThumbnailCache(QSize tilePixels, int maximumEntries = 400, QObject *parent = nullptr,
                            Scaling scaling = Scaling::fill);
    // Waits for the pictures being made.
    ~ThumbnailCache() override;

    // The item's thumbnail; starts making it on first ask. Items without any image
    // representation answer none at once.
    Thumbnail thumbnail(const ClipboardItem &item);
    // Blocks until every picture being made is done (tests and shutdown).
    void waitForPending();

    // Scales the image to cover a tile of that size (aspect kept, the middle kept).
    static QImage scaledToFill(const QImage &image, QSize tilePixels);
    // Scales the image down to fit inside the tile (aspect kept); smaller images stay as they
    // are.
    static QImage scaledToFit(const QImage &image, QSize tilePixels);

Q_SIGNALS:
    void thumbnailReady(const QUuid &itemID);

private:
    static QString keyOf(const ClipboardItem &item);
    void finish(const QString &key, const QUuid &itemID, const QImage &image);

    QSize m_tilePixels;
    Scaling m_scaling;
    QCache<QString, Thumbnail> m_thumbnails;
    QSet<QString> m_pending;
    QThreadPool m_workers;
};

} // namespace pellora
