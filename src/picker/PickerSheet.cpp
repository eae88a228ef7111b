#include "picker/PickerSheet.h"

#include "picker/PickerTexts.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellora {

PickerSheet::PickerSheet(const QString &objectName, QSize size, int spacing, int margin,
                         QWidget *parent)
    : QDialog(parent)
    , m_cancel(new QPushButton(pickerTexts::cancel.toString(), this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    setWindowModality(Qt::WindowModal);
    setFixedSize(size);
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(spacing);
    m_cancel->setObjectName(objectName + u".cancel"_qs);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QLabel *PickerSheet::addHeading(const QString &text)
{
    auto *heading = new QLabel(text, this);
    heading->setObjectName(objectName() + u".heading"_qs);
    QFont font = heading->font();
    font.setPixelSize(17);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    m_layout->addWidget(heading);
    setWindowTitle(text);
    return heading;
}

QPlainTextEdit *PickerSheet::makeEditor(const QString &name, const QString &text, bool monospaced)
{
    auto *editor = new QPlainTextEdit(this);
    editor->setObjectName(name);
    editor->setPlainText(text);
    editor->setTabChangesFocus(true);
    if (monospaced)
        editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return editor;
}

} // namespace pellora
