#include "picker/SnippetEditorView.h"

#include "picker/PickerStyle.h"
#include "picker/PickerTexts.h"
#include "picker/SheetPresentation.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellora {

SnippetEditorView::SnippetEditorView(ViewModel &viewModel, const ClipboardItem &item,
                                     QWidget *parent)
    : PickerSheet(u"pellora.snippetSheet"_qs, QSize(400, 430), 10, 16, parent)
    , m_viewModel(viewModel)
    , m_item(item)
{
    const ViewModel::SnippetEdits fields = snippetSheetFields(item);
    addHeading(snippetSheetHeading(item));
    const auto field = [this](const QString &text, QStringView placeholder, const QString &name) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(name);
        edit->setPlaceholderText(placeholder.toString());
        edit->setAccessibleName(placeholder.toString());
        contentLayout()->addWidget(edit);
        return edit;
    };
    m_title = field(fields.title, pickerTexts::snippetTitle, u"pellora.snippetSheet.title"_qs);
    m_folder = field(fields.folder, pickerTexts::folderOptional, u"pellora.snippetSheet.folder"_qs);
    m_keyword =
        field(fields.keyword, pickerTexts::keywordOptional, u"pellora.snippetSheet.keyword"_qs);
    m_expansion = new QCheckBox(pickerTexts::allowExpansion.toString(), this);
    m_expansion->setObjectName(QStringLiteral("pellora.snippetSheet.expansion"));
    m_expansion->setChecked(fields.expansionEnabled);
    contentLayout()->addWidget(m_expansion);
    m_template = makeEditor(u"pellora.snippetSheet.template"_qs, fields.templateText, true);
    m_template->setMinimumHeight(130);
    contentLayout()->addWidget(m_template, 1);
    auto *help = new QLabel(pickerTexts::snippetHelp.toString(), this);
    help->setObjectName(QStringLiteral("pellora.snippetSheet.help"));
    help->setWordWrap(true);
    help->setFont(pickerFonts::caption(font()));
    setTextColor(help, AppPalette::secondaryText().in(colorSchemeOf(this)));
    contentLayout()->addWidget(help);
    contentLayout()->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    if (item.snippet()) {
        m_remove = new QPushButton(pickerTexts::removeSnippet.toString(), this);
        m_remove->setObjectName(QStringLiteral("pellora.snippetSheet.remove"));
        m_remove->setAutoDefault(false);
        connect(m_remove, &QPushButton::clicked, this, [this] {
            m_viewModel.removeSnippet(m_item);
            reject();
        });
        buttons->addWidget(m_remove);
    }
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(pickerTexts::saveSnippet.toString(), this);
    m_save->setObjectName(QStringLiteral("pellora.snippetSheet.save"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &SnippetEditorView::save);
    buttons->addWidget(m_save);
    contentLayout()->addLayout(buttons);

    connect(m_keyword, &QLineEdit::textChanged, this, &SnippetEditorView::refreshEnabled);
    connect(m_template, &QPlainTextEdit::textChanged, this, &SnippetEditorView::refreshEnabled);
    setTabOrder(m_title, m_folder);
    setTabOrder(m_folder, m_keyword);
    setTabOrder(m_keyword, m_expansion);
    setTabOrder(m_expansion, m_template);
    QWidget *previous = m_template;
    if (m_remove) {
        setTabOrder(previous, m_remove);
        previous = m_remove;
    }
    setTabOrder(previous, m_cancel);
    setTabOrder(m_cancel, m_save);
    refreshEnabled();
    m_title->setFocus();
}

ViewModel::SnippetEdits SnippetEditorView::edits() const
{
    return {m_title->text(), m_folder->text(), m_keyword->text(), m_template->toPlainText(),
            m_expansion->isChecked()};
}

void SnippetEditorView::refreshEnabled()
{
    m_expansion->setEnabled(snippetExpansionSwitchEnabled(m_keyword->text()));
    m_save->setEnabled(canSaveSnippet(m_template->toPlainText()));
}

void SnippetEditorView::save()
{
    if (!canSaveSnippet(m_template->toPlainText()))
        return;
    // On success the view model closes the sheet (snippetEditingClip cleared).
    if (m_viewModel.saveSnippetDefinition(m_item, edits()))
        return;
    // Without a history store nothing can ever be saved: the sheet goes and the picker shows
    // why. A failed write keeps the sheet open with what was typed, and says why here.
    if (!m_viewModel.historyStore()) {
        reject();
        return;
    }
    showError(m_viewModel.persistenceError().value_or(QString()));
}

} // namespace pellora
