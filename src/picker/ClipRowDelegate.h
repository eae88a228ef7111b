#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include <optional>

namespace pellora {

class ClipListModel;
class SourceApplicationIcons;
class ThumbnailCache;

// Draws the rows of ClipListModel: section headers, and clip rows with their thumbnail,
// title, source line, state symbols, shortcut badge and selection style. Painting only reads
// what the model has worked out and what the caches hold; it never decodes or looks anything
// up on disk.
class ClipRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Both caches may be null: rows then show the kind symbols and the dashed application.
    ClipRowDelegate(ThumbnailCache *thumbnails, SourceApplicationIcons *icons,
                    QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The size of the square tile of a thumbnail.
    static constexpr int thumbnailSide = 24;

private:
    void paintHeader(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index) const;
    void paintClip(QPainter *painter, const QStyleOptionViewItem &option,
                   const ClipListModel &model, int row) const;

    // The two row heights for the list's font. A layout asks for every row's size: working the
    // font metrics out once keeps typing into the search quick with thousands of rows.
    struct RowHeights {
        QFont base;
        int header = 0;
        int clip = 0;
    };
    const RowHeights &rowHeights(const QFont &base) const;

    ThumbnailCache *m_thumbnails;
    SourceApplicationIcons *m_icons;
    mutable std::optional<RowHeights> m_rowHeights;
};

} // namespace pellora
