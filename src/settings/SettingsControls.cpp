#include "settings/SettingsControls.h"

#include "picker/AppPalette.h"
#include "picker/PickerStyle.h"
#include "settings/SettingsStyle.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>

namespace pellora {

SegmentedChoice::SegmentedChoice(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index = 0; index < titles.size(); ++index) {
        auto *segment = new QPushButton(titles.at(index), this);
        segment->setCheckable(true);
        segment->setObjectName(QStringLiteral("segment.") + titles.at(index));
        m_group->addButton(segment, index);
        layout->addWidget(segment);
    }
    // A choice is a segment turned on by the user: by a click or a key, or by a screen reader
    // through the segment's toggle action, which turns it on without a click. The view's own
    // marking is made with the group's signals blocked.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        restyle();
        if (checked)
            Q_EMIT chosen(index);
    });
}

void SegmentedChoice::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
}

void SegmentedChoice::restyle()
{
    m_restyling = true;
    const ColorScheme scheme = colorSchemeOf(this);
    for (QAbstractButton *button : m_group->buttons()) {
        // Only the two roles are set: the rest follows the window.
        QPalette marked;
        if (button->isChecked()) {
            marked.setColor(QPalette::Button, AppPalette::accent().in(scheme));
            marked.setColor(QPalette::ButtonText, AppPalette::accentForeground().in(scheme));
        }
        button->setPalette(marked);
    }
    m_restyling = false;
}

void SegmentedChoice::setCurrentIndex(int index)
{
    const QSignalBlocker blocker(m_group);
    // An exclusive group cannot show no choice: unmark with exclusivity off.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(m_group->id(button) == index);
    m_group->setExclusive(true);
    restyle();
}

int SegmentedChoice::currentIndex() const
{
    return m_group->checkedId();
}

QAbstractButton *SegmentedChoice::segment(int index) const
{
    return m_group->button(index);
}

SettingsStepper::SettingsStepper(qint64 minimum, qint64 maximum, qint64 step, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_label(new ColoredLabel(QString(), this))
    , m_down(new QToolButton(this))
    , m_up(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_down->setText(QStringLiteral("−"));
    m_up->setText(QStringLiteral("+"));
    m_down->setObjectName(QStringLiteral("stepDown"));
    m_up->setObjectName(QStringLiteral("stepUp"));
    m_down->setAutoRepeat(true);
    m_up->setAutoRepeat(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    layout->addStretch(1);
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
}

void SettingsStepper::setValue(qint64 value, const QString &label)
{
    m_value = value;
    m_label->setText(label);
    setAccessibleName(label);
    m_down->setAccessibleName(label + QStringLiteral(", decrease"));
    m_up->setAccessibleName(label + QStringLiteral(", increase"));
    m_down->setEnabled(value > m_minimum);
    m_up->setEnabled(value < m_maximum);
}

QString SettingsStepper::label() const
{
    return m_label->text();
}

void SettingsStepper::stepBy(int steps)
{
    const qint64 next = std::clamp(m_value + steps * m_step, m_minimum, m_maximum);
    if (next != m_value)
        Q_EMIT stepped(next);
}

void SettingsStepper::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QWidget::keyPressEvent(event);
}

LinkButton::LinkButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    applyColor();
}

void LinkButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyColor();
}

void LinkButton::applyColor()
{
    m_applying = true;
    setTextColor(this, AppPalette::accent().in(colorSchemeOf(this)));
    m_applying = false;
}

MenuButton::MenuButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    int x = content.left() + 4;
    if (!icon().isNull()) {
        const QSize size = iconSize();
        icon().paint(&painter, QRect(QPoint(x, content.center().y() - size.height() / 2), size),
                     Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        x += size.width() + 6;
    }
    painter.drawItemText(QRect(x, content.top(), content.right() - x, content.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, option.palette, isEnabled(), text(),
                         QPalette::ButtonText);
}

} // namespace pellora
