#include "settings/StatusRow.h"

#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"

namespace pellora {

StatusRow::StatusRow(const QString &title, const QString &value, const NamedColor &color,
                     const QString &symbolName, QWidget *parent)
    : LabeledRow(title, parent)
    , m_symbol(new SettingsSymbolLabel(QSize(16, 16), 14, this))
    , m_value(new ColoredLabel(QString(), this))
    , m_color(&color)
{
    QFont medium = m_value->font();
    medium.setWeight(QFont::Medium);
    m_value->setFont(medium);
    m_value->setObjectName(QStringLiteral("statusValue"));
    m_symbol->setObjectName(QStringLiteral("statusSymbol"));
    addContent(m_symbol);
    addContent(m_value);
    setState(value, color, symbolName);
}

void StatusRow::setState(const QString &value, const NamedColor &color,
                         const QString &symbolName)
{
    m_color = &color;
    m_value->setText(value);
    m_symbol->setSymbol(symbolName, SymbolLabel::named(color));
}

QString StatusRow::value() const
{
    return m_value->text();
}

QString StatusRow::symbolName() const
{
    return m_symbol->symbol();
}

} // namespace pellora
