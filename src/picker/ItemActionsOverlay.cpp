#include "picker/ItemActionsOverlay.h"

#include "picker/PickerStyle.h"
#include "picker/PickerSymbols.h"
#include "picker/PickerTexts.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pellora {

namespace {

constexpr int panelPadding = 4;
constexpr qreal panelRadius = 6;

// One entry: the action's symbol and title across the panel's width.
class ActionEntry : public QAbstractButton {
public:
    ActionEntry(const QString &title, const QString &symbol, bool highlighted, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_highlighted(highlighted)
    {
        setText(title);
        setAccessibleName(title);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(ItemActionsOverlay::entryHeight);
        setAttribute(Qt::WA_Hover);
    }

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted)
    {
        m_highlighted = highlighted;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        const QColor accent = AppPalette::accent().in(scheme);
        if (m_highlighted || underMouse()) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(rect()), 4, 4);
            painter.fillPath(fill, withOpacity(accent, m_highlighted ? 0.12 : 0.06));
        }
        const QColor text = AppPalette::primaryText(scheme);
        const int side = 14;
        const QRect icon(8, (height() - side) / 2, side, side);
        painter.drawPixmap(icon.topLeft(), PickerSymbols::pixmap(m_symbol, icon.size(),
                                                                 m_highlighted ? accent : text,
                                                                 devicePixelRatioF()));
        painter.setFont(pickerFonts::body(font()));
        painter.setPen(text);
        painter.drawText(rect().adjusted(icon.right() + 8, 0, -8, 0),
                         Qt::AlignLeft | Qt::AlignVCenter, this->text());
    }

private:
    QString m_symbol;
    bool m_highlighted;
};

} // namespace

ItemActionsOverlay::ItemActionsOverlay(QWidget *parent)
    : QWidget(parent)
    , m_scroll(new QScrollArea(this))
    , m_entries(new QWidget)
    , m_layout(new QVBoxLayout(m_entries))
{
    setObjectName(QStringLiteral("pellora.itemActions"));
    setAccessibleName(pickerTexts::itemActions.toString());
    setFixedWidth(panelWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    outer->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_entries->setAutoFillBackground(false);
    m_scroll->setWidget(m_entries);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ItemActionsOverlay::revealHighlighted);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.18 * 255)));
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
}

void ItemActionsOverlay::setActions(const ClipboardItem &item,
                                    const QList<ClipboardItemAction> &actions, int highlighted)
{
    m_highlighted = highlighted;
    // The same entries with another one highlighted (the arrows moving through them).
    if (m_item && m_item->id() == item.id() && m_actions == actions) {
        m_item = item;
        for (int position = 0; position < m_layout->count(); ++position)
            static_cast<ActionEntry *>(m_layout->itemAt(position)->widget())
                ->setHighlighted(position == highlighted);
        fitHeight();
        return;
    }
    m_item = item;
    m_actions = actions;
    while (QLayoutItem *child = m_layout->takeAt(0)) {
        delete child->widget();
        delete child;
    }
    for (int position = 0; position < actions.size(); ++position) {
        const ClipboardItemAction action = actions.at(position);
        auto *entry = new ActionEntry(menuTitle(action, item), systemImageName(action),
                                      position == highlighted, this);
        entry->setObjectName(QStringLiteral("pellora.action.") + rawValue(action));
        connect(entry, &QAbstractButton::clicked, this, [this, action] { choose(action); });
        m_layout->addWidget(entry);
    }
    fitHeight();
    update();
}

void ItemActionsOverlay::revealHighlighted()
{
    if (m_highlighted < 0 || m_highlighted >= m_actions.size())
        return;
    // Worked out from the fixed entry height rather than from the entries' places, which new
    // entries only get once the layout has run (the scroll range then changes, and this runs
    // again).
    const int step = entryHeight + m_layout->spacing();
    const int viewport = height() - 2 * panelPadding;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int top = m_highlighted * step;
    if (top < bar->value())
        bar->setValue(top);
    else if (top + entryHeight > bar->value() + viewport)
        bar->setValue(top + entryHeight - viewport);
}

void ItemActionsOverlay::setMaximumPanelHeight(int height)
{
    m_maximumPanelHeight = height;
    fitHeight();
}

void ItemActionsOverlay::fitHeight()
{
    const int count = int(m_actions.size());
    const int content = count * entryHeight + std::max(0, count - 1) * m_layout->spacing();
    setFixedHeight(std::min(content + 2 * panelPadding,
                            std::max(m_maximumPanelHeight, entryHeight + 2 * panelPadding)));
    revealHighlighted();
}

void ItemActionsOverlay::setOpaque(bool opaque)
{
    m_opaque = opaque;
    update();
}

void ItemActionsOverlay::choose(ClipboardItemAction action)
{
    if (m_onAction && m_item)
        m_onAction(action, *m_item);
}

void ItemActionsOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius, panelRadius);
    QColor background = AppPalette::windowBackground().in(scheme);
    if (!m_opaque) {
        // The heavy translucent material: a lighter (or darker) veil that lets the list show
        // through faintly.
        background = scheme == ColorScheme::dark ? background.lighter(118) : QColor(255, 255, 255);
        background.setAlphaF(0.96f);
    }
    painter.fillPath(panel, background);
    if (m_opaque)
        painter.strokePath(panel, QPen(AppPalette::controlBorder().in(scheme), 1));
}

} // namespace pellora
