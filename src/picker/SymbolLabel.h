#pragma once

#include "picker/AppPalette.h"

#include <QLabel>
#include <functional>

namespace pellora {

// A symbol shown in a frame, coloured for the widget's scheme; hidden from assistive
// technologies (the text beside it says what it means). Redrawn when the scheme changes.
class SymbolLabel : public QLabel {
    Q_OBJECT

public:
    // The symbol's colour in a scheme.
    using ColorOf = std::function<QColor(ColorScheme)>;

    SymbolLabel(QSize frame, int symbolSide, QWidget *parent = nullptr);

    void setSymbol(const QString &symbolName, ColorOf color);
    const QString &symbol() const { return m_symbol; }

    // The colour of a named interface colour, or of the primary text.
    static ColorOf named(const NamedColor &color);
    static ColorOf primary();

protected:
    void changeEvent(QEvent *event) override;
    // The picture of a symbol; labels of windows with symbols of their own draw those.
    virtual QPixmap symbolPixmap(const QString &symbolName, QSize size, const QColor &color,
                                 qreal devicePixelRatio) const;

private:
    void render();

    int m_symbolSide;
    QString m_symbol;
    ColorOf m_color;
};

} // namespace pellora
