#include "picker/PermissionPlaceholder.h"

#include "picker/PickerButtons.h"
#include "picker/PickerPresentation.h"
#include "picker/PickerStyle.h"
#include "picker/PickerTexts.h"
#include "picker/SymbolLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellora {

PermissionPlaceholder::PermissionPlaceholder(PlainCallback onRequestAccessibility,
                                             PlainCallback onContinueCopyOnly, QWidget *parent)
    : QWidget(parent)
    , m_onRequestAccessibility(std::move(onRequestAccessibility))
    , m_onContinueCopyOnly(std::move(onContinueCopyOnly))
    , m_symbol(new SymbolLabel(QSize(40, 40), 28, this))
    , m_title(new QLabel(this))
    , m_explanation(new QLabel(this))
    , m_buttons(new QVBoxLayout)
    , m_continue(new PickerButton(pickerTexts::continueCopyOnly.toString(),
                                  PickerButton::Look::link, this))
    , m_note(new QLabel(pickerTexts::copyOnlyNote.toString(), this))
{
    setObjectName(QStringLiteral("pellora.permissionPlaceholder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 0, 28, 0);
    layout->setSpacing(13);
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_title->setFont(pickerFonts::sized(font(), 15, QFont::DemiBold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("pellora.permissionPlaceholder.title"));
    texts->addWidget(m_title, 0, Qt::AlignHCenter);
    m_explanation->setFont(pickerFonts::caption(font()));
    m_explanation->setAlignment(Qt::AlignCenter);
    m_explanation->setWordWrap(true);
    m_explanation->setObjectName(QStringLiteral("pellora.permissionPlaceholder.explanation"));
    // At most 310 wide, centred by equal margins: a wrapped label laid out with an alignment
    // is not given the height its lines need.
    auto *explanationRow = new QHBoxLayout;
    explanationRow->setContentsMargins(17, 0, 17, 0);
    explanationRow->addWidget(m_explanation);
    texts->addLayout(explanationRow);
    layout->addLayout(texts);

    m_buttons->setSpacing(6);
    layout->addLayout(m_buttons);

    m_continue->setObjectName(QStringLiteral("pellora.permissionPlaceholder.continueCopyOnly"));
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_onContinueCopyOnly)
            m_onContinueCopyOnly();
    });
    layout->addWidget(m_continue, 0, Qt::AlignHCenter);

    m_note->setFont(pickerFonts::caption2(font()));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setObjectName(QStringLiteral("pellora.permissionPlaceholder.note"));
    layout->addWidget(m_note);
    layout->addStretch(1);

    refresh();
}

void PermissionPlaceholder::setAvailability(AutomaticPasteAvailability availability)
{
    m_availability = availability;
    refresh();
}

void PermissionPlaceholder::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleTexts();
}

void PermissionPlaceholder::styleTexts()
{
    const ColorScheme scheme = colorSchemeOf(this);
    setTextColor(m_explanation, AppPalette::secondaryText().in(scheme));
    setTextColor(m_note, AppPalette::mutedText().in(scheme));
}

void PermissionPlaceholder::refresh()
{
    setAccessibleName(placeholderAccessibilityLabel(m_availability));
    m_symbol->setSymbol(placeholderSymbol(m_availability),
                        SymbolLabel::named(AppPalette::warning()));
    m_title->setText(availabilityTitle(m_availability));
    m_explanation->setText(availabilityExplanation(m_availability));

    while (QLayoutItem *child = m_buttons->takeAt(0)) {
        delete child->widget();
        delete child;
    }
    for (const PlaceholderButtonSpec &spec : placeholderButtons(m_availability)) {
        const QString title = placeholderButtonTitle(spec.button);
        auto *button = new PickerButton(
            title, spec.prominent ? PickerButton::Look::prominent : PickerButton::Look::link, this);
        button->setDefault(spec.prominent);
        button->setObjectName(QStringLiteral("pellora.permissionPlaceholder.allow"));
        button->setProperty("pelloraProminent", spec.prominent);
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_onRequestAccessibility)
                m_onRequestAccessibility();
        });
        m_buttons->addWidget(button, 0, Qt::AlignHCenter);
    }
    styleTexts();
}

} // namespace pellora
