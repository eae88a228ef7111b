#include "settings/LabeledRow.h"

#include "settings/SettingsStyle.h"

#include <QHBoxLayout>

namespace pellora {

LabeledRow::LabeledRow(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
    , m_title(new ColoredLabel(title, this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    m_row->addWidget(m_title);
    m_row->addStretch(1);
    m_content = new QHBoxLayout;
    m_content->setSpacing(6);
    m_row->addLayout(m_content);
}

void LabeledRow::addContent(QWidget *widget, bool stretches)
{
    m_content->addWidget(widget, stretches ? 1 : 0);
    if (stretches) {
        m_row->setStretch(1, 0);
        m_row->setStretch(2, 1);
    }
    if (!m_title->buddy() && widget->focusPolicy() != Qt::NoFocus)
        m_title->setBuddy(widget);
}

} // namespace pellora
