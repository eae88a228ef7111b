#include "settings/MessagePanel.h"

#include "settings/SettingsStyle.h"

namespace pellora {

MessagePanel::MessagePanel(const QString &title, const QString &message, QWidget *parent)
    : SettingsPanel(parent)
    , m_title(new ColoredLabel(title, this))
    , m_message(new ColoredLabel(message, this))
{
    m_title->setFont(settingsFonts::headline(font()));
    m_title->setObjectName(QStringLiteral("messageTitle"));
    m_message->setColor(&AppPalette::secondaryText());
    m_message->setWrapping();
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setObjectName(QStringLiteral("messageText"));
    addRow(m_title);
    addRow(m_message);
}

void MessagePanel::setMessage(const QString &message)
{
    m_message->setText(message);
}

QString MessagePanel::title() const
{
    return m_title->text();
}

QString MessagePanel::message() const
{
    return m_message->text();
}

} // namespace pellora
