#include "picker/ClipboardTransformationView.h"

#include "picker/PickerStyle.h"
#include "picker/PickerTexts.h"
#include "picker/SheetPresentation.h"
#include "viewmodel/ViewModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace pellora {

ClipboardTransformationView::ClipboardTransformationView(ViewModel &viewModel,
                                                         KeyEventPaster &scriptRunner,
                                                         const ClipboardItem &item,
                                                         PasteTextCallback pasteText,
                                                         QWidget *parent)
    : PickerSheet(u"pellora.transformSheet"_qs, QSize(720, 440), 14, 20, parent)
    , m_viewModel(viewModel)
    , m_scriptRunner(scriptRunner)
    , m_pasteText(std::move(pasteText))
    , m_item(item)
{
    auto *header = new QHBoxLayout;
    contentLayout()->addLayout(header);
    QLabel *heading = addHeading(pickerTexts::transformTitle.toString());
    contentLayout()->removeWidget(heading);
    header->addWidget(heading);
    header->addStretch(1);
    m_chooser = new QComboBox(this);
    m_chooser->setObjectName(QStringLiteral("pellora.transformSheet.transformation"));
    m_chooser->setAccessibleName(pickerTexts::transformation.toString());
    m_chooser->setFixedWidth(220);
    for (ClipboardTextTransformation transformation : availableTransformations(item))
        m_chooser->addItem(transformationTitle(transformation), int(transformation));
    header->addWidget(m_chooser);

    auto *note = new QLabel(pickerTexts::transformNote.toString(), this);
    note->setFont(pickerFonts::caption(font()));
    setTextColor(note, AppPalette::secondaryText().in(colorSchemeOf(this)));
    contentLayout()->addWidget(note);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setMinimumHeight(260);
    split->setChildrenCollapsible(false);
    const auto pane = [this, split](const QString &title, const QString &name) {
        auto *box = new QWidget(split);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto *label = new QLabel(title, box);
        label->setFont(pickerFonts::sized(pickerFonts::caption(font()), 11.5, QFont::DemiBold));
        setTextColor(label, AppPalette::secondaryText().in(colorSchemeOf(this)));
        layout->addWidget(label);
        QPlainTextEdit *text = makeEditor(name, QString(), true);
        text->setReadOnly(true);
        text->setAccessibleName(title);
        layout->addWidget(text, 1);
        split->addWidget(box);
        return text;
    };
    m_original = pane(pickerTexts::original.toString(), u"pellora.transformSheet.original"_qs);
    m_result = pane(pickerTexts::result.toString(), u"pellora.transformSheet.result"_qs);
    contentLayout()->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("pellora.transformSheet.error"));
    setTextColor(m_error, QColor(0xE6, 0x7E, 0x22));
    buttons->addWidget(m_error);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    m_copy = new QPushButton(pickerTexts::copyResult.toString(), this);
    m_copy->setObjectName(QStringLiteral("pellora.transformSheet.copy"));
    m_copy->setAutoDefault(false);
    buttons->addWidget(m_copy);
    m_paste = new QPushButton(pickerTexts::pasteResult.toString(), this);
    m_paste->setObjectName(QStringLiteral("pellora.transformSheet.paste"));
    m_paste->setDefault(true);
    buttons->addWidget(m_paste);
    contentLayout()->addLayout(buttons);
    connect(m_copy, &QPushButton::clicked, this, &ClipboardTransformationView::copyResult);
    connect(m_paste, &QPushButton::clicked, this, &ClipboardTransformationView::pasteResult);
    connect(m_chooser, &QComboBox::activated, this, [this](int index) {
        setTransformation(ClipboardTextTransformation(m_chooser->itemData(index).toInt()));
    });

    setTabOrder(m_chooser, m_original);
    setTabOrder(m_original, m_result);
    setTabOrder(m_result, m_cancel);
    setTabOrder(m_cancel, m_copy);
    setTabOrder(m_copy, m_paste);
    setTransformation(ClipboardTextTransformation::trimWhitespace);
    m_chooser->setFocus();
}

void ClipboardTransformationView::setTransformation(ClipboardTextTransformation transformation)
{
    m_transformation = transformation;
    m_chooser->setCurrentIndex(m_chooser->findData(int(transformation)));
    refresh();
}

void ClipboardTransformationView::refresh()
{
    const TransformationOutcome outcome = transformationOutcome(m_item, m_transformation);
    m_original->setPlainText(transformationSourceText(m_item, m_transformation));
    m_result->setPlainText(outcome.result ? *outcome.result : outcome.error.value_or(QString()));
    m_error->setText(outcome.error ? u"\u26A0 "_qs + *outcome.error : QString());
    m_error->setVisible(outcome.error.has_value());
    m_copy->setEnabled(outcome.result.has_value());
    m_paste->setEnabled(outcome.result.has_value());
}

void ClipboardTransformationView::copyResult()
{
    const TransformationOutcome outcome = transformationOutcome(m_item, m_transformation);
    if (!outcome.result)
        return;
    m_viewModel.copyTextToPasteboard(*outcome.result, m_item);
    reject();
}

void ClipboardTransformationView::pasteResult()
{
    const TransformationOutcome outcome = transformationOutcome(m_item, m_transformation);
    if (!outcome.result)
        return;
    // The sheet goes first; the paste does not wait for it and the sheet does not wait for
    // the paste.
    if (m_pasteText) {
        // The shell closes the picker (and so this sheet) on its way back to the window.
        const PasteTextCallback pasteText = m_pasteText;
        const ClipboardItem item = m_item;
        reject();
        pasteText(*outcome.result, item);
        return;
    }
    reject();
    m_viewModel.pasteTransformedText(*outcome.result, m_item, m_scriptRunner);
}

} // namespace pellora
