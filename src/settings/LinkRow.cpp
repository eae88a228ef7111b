#include "settings/LinkRow.h"

#include "settings/SettingsStyle.h"

#include <QDesktopServices>
#include <QLabel>

namespace pellora {

namespace {

QUrl webAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return {};
    return url;
}

} // namespace

LinkRow::LinkRow(const QString &title, const QString &value, const QString &url,
                 QWidget *parent)
    : LabeledRow(title, parent)
    , m_value(new ColoredLabel(value, this))
    , m_url(webAddress(url))
{
    m_value->setObjectName(QStringLiteral("linkValue"));
    if (!m_url.isEmpty()) {
        m_value->setTextFormat(Qt::RichText);
        m_value->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(m_url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                  value.toHtmlEscaped()));
        m_value->setTextInteractionFlags(Qt::LinksAccessibleByMouse
                                         | Qt::LinksAccessibleByKeyboard);
        m_value->setFocusPolicy(Qt::StrongFocus);
        m_value->setAccessibleName(value);
        connect(m_value, &QLabel::linkActivated, this,
                [this](const QString &) { QDesktopServices::openUrl(m_url); });
    }
    addContent(m_value);
}

} // namespace pellora
