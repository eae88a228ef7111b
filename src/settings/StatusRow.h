#pragma once

#include "settings/LabeledRow.h"

namespace pellora {

class ColoredLabel;
class NamedColor;
class SettingsSymbolLabel;

// One labelled state: the title, then a symbol in the state's colour and the value in medium
// weight (the value keeps the ordinary text colour).
class StatusRow : public LabeledRow {
    Q_OBJECT

public:
    StatusRow(const QString &title, const QString &value, const NamedColor &color,
              const QString &symbolName, QWidget *parent = nullptr);

    void setState(const QString &value, const NamedColor &color, const QString &symbolName);

    QString value() const;
    const NamedColor &color() const { return *m_color; }
    QString symbolName() const;

private:
    SettingsSymbolLabel *m_symbol;
    ColoredLabel *m_value;
    const NamedColor *m_color;
};

} // namespace pellora
