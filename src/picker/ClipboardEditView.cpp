#include "picker/ClipboardEditView.h"

#include "picker/PickerStyle.h"
#include "picker/PickerTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellora {

ClipboardEditView::ClipboardEditView(const ClipboardItem &item, SaveAction save, QWidget *parent)
    : PickerSheet(u"pellora.editSheet"_qs, editSheetSize(editSheetFields(item).hasText), 14, 20,
                  parent)
    , m_saveAction(std::move(save))
{
    const EditSheetFields fields = editSheetFields(item);
    m_hasText = fields.hasText;
    addHeading(pickerTexts::editTitle.toString());

    m_title = new QLineEdit(fields.title, this);
    m_title->setObjectName(QStringLiteral("pellora.editSheet.name"));
    m_title->setPlaceholderText(pickerTexts::name.toString());
    m_title->setAccessibleName(pickerTexts::name.toString());
    contentLayout()->addWidget(m_title);

    m_note = makeEditor(u"pellora.editSheet.note"_qs, fields.note, false);
    m_note->setPlaceholderText(pickerTexts::optionalNote.toString());
    m_note->setAccessibleName(pickerTexts::optionalNote.toString());
    // Two to four lines.
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMinimumHeight(2 * line + 10);
    m_note->setMaximumHeight(4 * line + 10);
    contentLayout()->addWidget(m_note);

    if (m_hasText) {
        auto *explanation = new QLabel(pickerTexts::editedTextExplanation.toString(), this);
        explanation->setFont(pickerFonts::caption(font()));
        setTextColor(explanation, AppPalette::secondaryText().in(colorSchemeOf(this)));
        contentLayout()->addWidget(explanation);
        m_text = makeEditor(u"pellora.editSheet.text"_qs, fields.text, true);
        m_text->setAccessibleName(pickerTexts::editedTextExplanation.toString());
        m_text->setMinimumHeight(160);
        contentLayout()->addWidget(m_text, 1);
    } else {
        contentLayout()->addStretch(1);
    }

    m_save = new QPushButton(pickerTexts::save.toString(), this);
    m_save->setObjectName(QStringLiteral("pellora.editSheet.save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &ClipboardEditView::save);
    contentLayout()->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    contentLayout()->addLayout(buttons);
    setTabOrder(m_title, m_note);
    setTabOrder(m_note, m_text ? static_cast<QWidget *>(m_text) : m_cancel);
    if (m_text)
        setTabOrder(m_text, m_cancel);
    setTabOrder(m_cancel, m_save);
    m_title->setFocus();
}

void ClipboardEditView::save()
{
    EditSheetFields fields;
    fields.title = m_title->text();
    fields.note = m_note->toPlainText();
    fields.hasText = m_hasText;
    if (m_text)
        fields.text = m_text->toPlainText();
    if (m_saveAction)
        m_saveAction(editSheetSave(fields));
}

} // namespace pellora
