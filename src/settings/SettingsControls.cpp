#include "settings/SettingsControls.h"

#include "settings/SettingsStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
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
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedChoice::chosen);
}

void SegmentedChoice::setCurrentIndex(int index)
{
    // An exclusive group cannot show no choice: unmark with exclusivity off.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(m_group->id(button) == index);
    m_group->setExclusive(true);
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

} // namespace pellora
