#pragma once

#include "picker/AppPalette.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

namespace pellora {

// The settings window's type: the picker's sizes plus the headline of a panel.
namespace settingsFonts {
QFont caption(const QFont &base);
QFont headline(const QFont &base);
QFont sized(const QFont &base, qreal pixelSize, QFont::Weight weight = QFont::Normal);
} // namespace settingsFonts

// A label whose text is drawn in one of the interface colours of the scheme it is shown in
// (or the primary text colour), following the window when its scheme changes.
class ColoredLabel : public QLabel {
    Q_OBJECT

public:
    explicit ColoredLabel(const QString &text = {}, QWidget *parent = nullptr);

    // nullptr: the scheme's primary text colour.
    void setColor(const NamedColor *color);
    const NamedColor *color() const { return m_color; }
    // Wraps over as many lines as it needs, at any width.
    void setWrapping();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    const NamedColor *m_color = nullptr;
    bool m_applying = false;
};

// The hairline between rows of a panel, in the panel border colour.
class PanelDivider : public QWidget {
    Q_OBJECT

public:
    explicit PanelDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace pellora
