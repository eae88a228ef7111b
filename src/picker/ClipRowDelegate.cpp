#include "picker/ClipRowDelegate.h"

#include "picker/AppPalette.h"
#include "picker/ClipListModel.h"
#include "picker/PickerStyle.h"
#include "picker/PickerSymbols.h"
#include "picker/SourceApplicationIcons.h"
#include "picker/ThumbnailCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace pellora {

namespace {

// Space around a row's content, and between its parts.
constexpr int rowPaddingX = 8;
constexpr int rowPaddingY = 5;
constexpr int rowSpacing = 9;
constexpr int listInset = 5;
constexpr int rowGap = 2;
constexpr int stateSymbolSide = 12;
constexpr int sourceIconSide = 11;
constexpr int badgeMinimumWidth = 28;
constexpr int badgeHeight = 20;

qreal pixelRatio(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->devicePixelRatioF() : 1.0;
}

void drawSymbol(QPainter *painter, const QString &name, const QRect &box, const QColor &color,
                qreal ratio)
{
    painter->drawPixmap(box.topLeft(), PickerSymbols::pixmap(name, box.size(), color, ratio));
}

QString kindSymbol(ClipboardItem::Kind kind)
{
    switch (kind) {
    case ClipboardItem::Kind::image:
        return QStringLiteral("photo");
    case ClipboardItem::Kind::file:
        return QStringLiteral("doc");
    case ClipboardItem::Kind::richText:
        return QStringLiteral("doc.richtext");
    case ClipboardItem::Kind::content:
        return QStringLiteral("square.stack");
    case ClipboardItem::Kind::text:
        break;
    }
    return {};
}

// The little page that stands for text: a rounded sheet with three lines on it.
void drawTextPage(QPainter *painter, const QRect &tile, const QColor &secondary)
{
    const QRectF sheet(tile.center().x() - 7 + 0.5, tile.center().y() - 9 + 0.5, 14, 18);
    QPainterPath path;
    path.addRoundedRect(sheet, 3, 3);
    painter->fillPath(path, withOpacity(secondary, 0.18));
    const qreal left = sheet.left() + 3;
    const qreal widths[] = {8, 10, 6};
    const qreal opacities[] = {0.34, 0.22, 0.22};
    for (int line = 0; line < 3; ++line) {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(left, sheet.top() + 3 + line * 3, widths[line], 1), 0.5, 0.5);
        painter->fillPath(capsule, withOpacity(secondary, opacities[line]));
    }
}

} // namespace

ClipRowDelegate::ClipRowDelegate(ThumbnailCache *thumbnails, SourceApplicationIcons *icons,
                                 QObject *parent)
    : QStyledItemDelegate(parent)
    , m_thumbnails(thumbnails)
    , m_icons(icons)
{
}

const ClipRowDelegate::RowHeights &ClipRowDelegate::rowHeights(const QFont &base) const
{
    if (m_rowHeights && m_rowHeights->base == base &&
        m_rowHeights->base.resolveMask() == base.resolveMask())
        return *m_rowHeights;
    const QFontMetrics body(pickerFonts::body(base));
    const QFontMetrics caption(pickerFonts::caption2(base));
    const int content = std::max(body.height() + 2 + caption.height(), badgeHeight);
    m_rowHeights =
        RowHeights{base, 4 + caption.height() + 4, rowGap + rowPaddingY + content + rowPaddingY};
    return *m_rowHeights;
}

QSize ClipRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowHeights &heights = rowHeights(option.widget ? option.widget->font() : option.font);
    const int width = option.rect.width() > 0 ? option.rect.width() : 300;
    const auto *model = qobject_cast<const ClipListModel *>(index.model());
    const bool header = model ? model->row(index.row()).kind == ClipListModel::Row::Kind::header
                              : index.data(ClipListModel::RowKindRole).toString() == u"header";
    return {width, header ? heights.header : heights.clip};
}

void ClipRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ClipListModel *>(index.model());
    if (!model)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (model->row(index.row()).kind == ClipListModel::Row::Kind::header)
        paintHeader(painter, option, index);
    else
        paintClip(painter, option, *model, index.row());
    painter->restore();
}

void ClipRowDelegate::paintHeader(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const ColorScheme scheme = widget ? colorSchemeOf(widget) : ColorScheme::light;
    const QColor color = AppPalette::secondaryText().in(scheme);
    const QFont font = pickerFonts::sized(
        pickerFonts::caption2(widget ? widget->font() : option.font), 11, QFont::Medium);
    const QFontMetrics metrics(font);
    const QRect area = option.rect.adjusted(listInset + rowPaddingX, 4, -listInset, 0);
    const int iconSide = 10;
    const QRect icon(area.left(), area.top() + (metrics.height() - iconSide) / 2, iconSide,
                     iconSide);
    drawSymbol(painter, index.data(ClipListModel::SymbolRole).toString(), icon, color,
               pixelRatio(option));
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(QRect(icon.right() + 6, area.top(), area.width(), metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
}

void ClipRowDelegate::paintClip(QPainter *painter, const QStyleOptionViewItem &option,
                                const ClipListModel &model, int row) const
{
    const QWidget *widget = option.widget;
    const ColorScheme scheme = widget ? colorSchemeOf(widget) : ColorScheme::light;
    const qreal ratio = pixelRatio(option);
    const QFont base = widget ? widget->font() : option.font;
    const ClipRowPresentation &texts = model.presentation(row);
    const std::optional<ClipboardItem> item = model.itemAt(row);
    const bool selected = model.isSelected(row);
    const bool emphasis = model.accessibilityMode();
    const QColor accent = AppPalette::accent().in(scheme);
    const QColor secondary = AppPalette::secondaryText().in(scheme);
    const QColor primary = AppPalette::primaryText(scheme);

    const QRect rowRect = option.rect.adjusted(listInset, rowGap, -listInset, 0);

    // Selection.
    switch (rowSelectionStyle(selected, emphasis)) {
    case RowSelectionStyle::none:
        break;
    case RowSelectionStyle::leadingBar:
        painter->fillRect(rowRect, withOpacity(accent, 0.055));
        painter->fillRect(QRect(rowRect.left(), rowRect.top(), 2, rowRect.height()), accent);
        break;
    case RowSelectionStyle::outlined: {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rowRect).adjusted(1, 1, -1, -1), 5, 5);
        painter->fillPath(outline, withOpacity(accent, 0.16));
        painter->strokePath(outline, QPen(accent, 2));
        break;
    }
    }

    const QRect content = rowRect.adjusted(rowPaddingX, rowPaddingY, -rowPaddingX, -rowPaddingY);
    int left = content.left();
    int right = content.right() + 1;
    const int middle = content.center().y();

    if (selected && emphasis) {
        drawSymbol(painter, QStringLiteral("checkmark"), QRect(left, middle - 6, 12, 12), accent,
                   ratio);
        left += 12 + rowSpacing;
    }

    // Thumbnail tile.
    const QRect tile(left, middle - thumbnailSide / 2, thumbnailSide, thumbnailSide);
    {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(tile), 4, 4);
        painter->save();
        painter->setClipPath(clip);
        ThumbnailCache::Thumbnail thumbnail;
        if (m_thumbnails && item)
            thumbnail = m_thumbnails->thumbnail(*item);
        if (thumbnail.state == ThumbnailCache::State::ready) {
            QImage image = thumbnail.image;
            image.setDevicePixelRatio(ratio);
            painter->drawImage(tile, image);
        } else if (item && item->kind() != ClipboardItem::Kind::text) {
            painter->fillPath(clip, withOpacity(secondary, 0.10));
            drawSymbol(painter, kindSymbol(item->kind()),
                       QRect(tile.center().x() - 6, tile.center().y() - 6, 12, 12), secondary,
                       ratio);
        } else {
            drawTextPage(painter, tile, secondary);
        }
        painter->restore();
    }
    left = tile.right() + 1 + rowSpacing;

    // Trailing parts, from the right edge inwards: badge, state symbol, pin.
    if (!texts.shortcutBadge.isEmpty()) {
        const QFont badgeFont =
            pickerFonts::sized(QFont(QStringLiteral("monospace")), 10.5, QFont::Medium);
        const int width = std::max(
            badgeMinimumWidth, QFontMetrics(badgeFont).horizontalAdvance(texts.shortcutBadge) + 8);
        const QRect badge(right - width, middle - badgeHeight / 2, width, badgeHeight);
        painter->setFont(badgeFont);
        painter->setPen(selected ? accent : secondary);
        painter->drawText(badge, Qt::AlignCenter, texts.shortcutBadge);
        right = badge.left() - rowSpacing;
    }
    if (texts.stateSymbol != RowStateSymbol::none) {
        const bool snippet = texts.stateSymbol == RowStateSymbol::snippet;
        const QRect box(right - stateSymbolSide, middle - stateSymbolSide / 2, stateSymbolSide,
                        stateSymbolSide);
        drawSymbol(painter,
                   snippet ? QStringLiteral("text.badge.star") : QStringLiteral("text.viewfinder"),
                   box, snippet ? accent : secondary, ratio);
        right = box.left() - rowSpacing;
    }
    if (texts.isPinned) {
        const QRect box(right - stateSymbolSide, middle - stateSymbolSide / 2, stateSymbolSide,
                        stateSymbolSide);
        drawSymbol(painter, QStringLiteral("pin.fill"), box, accent, ratio);
        right = box.left() - rowSpacing;
    }

    // Title and source line.
    const QFont titleFont = pickerFonts::body(base);
    const QFont captionFont = pickerFonts::caption2(base);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics captionMetrics(captionFont);
    const int textWidth = std::max(0, right - left);
    const int blockHeight = titleMetrics.height() + 2 + captionMetrics.height();
    const int top = middle - blockHeight / 2;

    painter->setFont(titleFont);
    painter->setPen(primary);
    QString title = texts.title;
    title.replace(u'\n', u' ').replace(u'\t', u' ');
    painter->drawText(QRect(left, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(title, Qt::ElideRight, textWidth));

    const QColor lineColor = selected ? AppPalette::selectedSecondaryText().in(scheme) : secondary;
    const int lineTop = top + titleMetrics.height() + 2;
    const int lineMiddle = lineTop + captionMetrics.height() / 2;
    const QRect iconBox(left, lineMiddle - sourceIconSide / 2, sourceIconSide, sourceIconSide);
    if (texts.showsMissingFileSymbol) {
        drawSymbol(painter, QStringLiteral("exclamationmark.triangle.fill"), iconBox,
                   AppPalette::warning().in(scheme), ratio);
    } else {
        std::optional<QPixmap> icon;
        if (m_icons && item)
            icon = m_icons->pixmap(*item, iconBox.size(), ratio);
        if (icon)
            painter->drawPixmap(iconBox.topLeft(), *icon);
        else
            drawSymbol(painter, QStringLiteral("app.dashed"), iconBox, lineColor, ratio);
    }
    painter->setFont(captionFont);
    painter->setPen(lineColor);
    const int dateWidth = captionMetrics.horizontalAdvance(texts.dateText);
    const int sourceLeft = iconBox.right() + 1 + 5;
    const int sourceWidth = std::max(0, left + textWidth - sourceLeft - 5 - dateWidth);
    const QString source =
        captionMetrics.elidedText(texts.sourceText, Qt::ElideMiddle, sourceWidth);
    painter->drawText(QRect(sourceLeft, lineTop, sourceWidth, captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, source);
    const int dateLeft = sourceLeft + captionMetrics.horizontalAdvance(source) + 5;
    painter->drawText(
        QRect(dateLeft, lineTop, std::max(0, left + textWidth - dateLeft), captionMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, texts.dateText);
}

} // namespace pellora
