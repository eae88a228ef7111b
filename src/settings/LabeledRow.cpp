#include "settings/LabeledRow.h"

#include "settings/SettingsStyle.h"

#include <QHBoxLayout>

namespace pellora {

LabeledRow::LabeledRow(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(new ColoredLabel(title, this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addStretch(1);
    m_content = new QHBoxLayout;
    m_content->setSpacing(6);
    layout->addLayout(m_content);
}

void LabeledRow::addContent(QWidget *widget)
{
    m_content->addWidget(widget);
    if (!m_title->buddy() && widget->focusPolicy() != Qt::NoFocus)
        m_title->setBuddy(widget);
}

} // namespace pellora
