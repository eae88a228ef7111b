#include "picker/SymbolLabel.h"

#include "picker/PickerStyle.h"
#include "picker/PickerSymbols.h"

#include <QEvent>

namespace pellora {

SymbolLabel::SymbolLabel(QSize frame, int symbolSide, QWidget *parent)
    : QLabel(parent)
    , m_symbolSide(symbolSide)
{
    setFixedSize(frame);
    setAlignment(Qt::AlignCenter);
    // Decorative: the text next to it carries the meaning.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolLabel::setSymbol(const QString &symbolName, ColorOf color)
{
    m_symbol = symbolName;
    m_color = std::move(color);
    render();
}

SymbolLabel::ColorOf SymbolLabel::named(const NamedColor &color)
{
    return [&color](ColorScheme scheme) { return color.in(scheme); };
}

SymbolLabel::ColorOf SymbolLabel::primary()
{
    return [](ColorScheme scheme) { return AppPalette::primaryText(scheme); };
}

void SymbolLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        render();
}

void SymbolLabel::render()
{
    if (m_symbol.isEmpty() || !m_color)
        return;
    setPixmap(symbolPixmap(m_symbol, QSize(m_symbolSide, m_symbolSide),
                           m_color(colorSchemeOf(this)), devicePixelRatioF()));
}

QPixmap SymbolLabel::symbolPixmap(const QString &symbolName, QSize size, const QColor &color,
                                  qreal devicePixelRatio) const
{
    return PickerSymbols::pixmap(symbolName, size, color, devicePixelRatio);
}

} // namespace pellora
