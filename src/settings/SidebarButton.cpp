#include "settings/SidebarButton.h"

#include "picker/PickerStyle.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"
#include "settings/SettingsWindowPresentation.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

namespace pellora {

SidebarButton::SidebarButton(SettingsSection section, QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
{
    setText(title(section));
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
    setObjectName(QStringLiteral("sidebar.") + rawValue(section));
    setSelected(false);
    connect(this, &QAbstractButton::toggled, this, &SidebarButton::takeToggleAsClick);
}

void SidebarButton::setSelected(bool selected)
{
    m_settingSelection = true;
    setChecked(selected);
    m_settingSelection = false;
    // Read as the row's state by screen readers, beside the checked state.
    setAccessibleDescription(sidebarRowLook(selected).accessibleValue);
    update();
}

// A screen reader works a checkable row through its toggle action, which flips the checked state
// without a click. The row takes its state back and reports a click, so the window selects the
// section as it would for a mouse or the keyboard.
void SidebarButton::takeToggleAsClick()
{
    if (m_settingSelection)
        return;
    setSelected(!isChecked());
    click();
}

void SidebarButton::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        Q_EMIT stepRequested(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarButton::focusInEvent(QFocusEvent *event)
{
    m_showsFocusRing = event->reason() == Qt::TabFocusReason ||
                       event->reason() == Qt::BacktabFocusReason ||
                       event->reason() == Qt::ShortcutFocusReason ||
                       (event->reason() == Qt::OtherFocusReason && m_showsFocusRing);
    QAbstractButton::focusInEvent(event);
}

QSize SidebarButton::sizeHint() const
{
    return {148, rowHeight};
}

void SidebarButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = colorSchemeOf(this);
    const SidebarRowLook look = sidebarRowLook(isChecked());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppPalette::accent().in(scheme);
    if (look.backgroundOpacity > 0)
        painter.fillRect(rect(), withOpacity(accent, look.backgroundOpacity));
    if (look.showsSelectionMark) {
        QPainterPath mark;
        mark.addRoundedRect(QRectF(0, (height() - 16) / 2.0, 2, 16), 1, 1);
        painter.fillPath(mark, accent);
    }
    const int left = 8;
    const QPixmap symbol = SettingsSymbols::pixmap(
        symbolName(m_section), QSize(14, 14), look.symbolColor->in(scheme), devicePixelRatioF());
    painter.drawPixmap(QPointF(left + 1, (height() - 14) / 2.0), symbol);
    painter.setFont(settingsFonts::sized(font(), 13, look.titleWeight));
    painter.setPen(look.titleColor ? look.titleColor->in(scheme) : AppPalette::primaryText(scheme));
    const QRect textRect(left + 16 + 9, 0, width() - left - 16 - 9 - 8, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus() && m_showsFocusRing) {
        painter.setPen(QPen(withOpacity(accent, 0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

} // namespace pellora
