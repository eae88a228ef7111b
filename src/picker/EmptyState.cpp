#include "picker/EmptyState.h"

#include "picker/PickerStyle.h"
#include "picker/SymbolLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pellora {

EmptyState::EmptyState(QWidget *parent)
    : QWidget(parent)
    , m_symbol(new SymbolLabel(QSize(40, 40), 28, this))
    , m_title(new QLabel(this))
    , m_explanation(new QLabel(this))
{
    setObjectName(QStringLiteral("pellora.emptyState"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title->setFont(pickerFonts::sized(font(), 14, QFont::DemiBold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("pellora.emptyState.title"));
    texts->addWidget(m_title, 0, Qt::AlignHCenter);
    m_explanation->setFont(pickerFonts::caption(font()));
    m_explanation->setAlignment(Qt::AlignCenter);
    m_explanation->setWordWrap(true);
    m_explanation->setMaximumHeight(2 * m_explanation->fontMetrics().lineSpacing() + 2);
    m_explanation->setObjectName(QStringLiteral("pellora.emptyState.explanation"));
    // At most 245 wide (in the 400-wide picker), centred by equal margins so that the wrapped
    // label gets the height of its lines.
    auto *explanationRow = new QHBoxLayout;
    explanationRow->setContentsMargins(53, 0, 53, 0);
    explanationRow->addWidget(m_explanation);
    texts->addLayout(explanationRow);
    m_explanationRow = explanationRow;
    layout->addLayout(texts);
    layout->addStretch(1);
    styleTexts();
}

void EmptyState::setTexts(const EmptyStateTexts &texts)
{
    m_symbol->setSymbol(texts.symbol, SymbolLabel::named(AppPalette::secondaryText()));
    m_title->setText(texts.title);
    m_explanation->setText(texts.explanation);
    setAccessibleName(texts.title);
    setAccessibleDescription(texts.explanation);
}

void EmptyState::showWholeExplanation()
{
    m_explanationRow->setContentsMargins(0, 0, 0, 0);
    m_explanation->setMaximumHeight(QWIDGETSIZE_MAX);
}

QString EmptyState::title() const
{
    return m_title->text();
}

void EmptyState::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleTexts();
}

void EmptyState::styleTexts()
{
    setTextColor(m_explanation, AppPalette::secondaryText().in(colorSchemeOf(this)));
}

} // namespace pellora
