#include "picker/PickerSheet.h"

#include "picker/PickerStyle.h"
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
    , m_error(new QLabel(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    takeSchemeOf(parent, this);
    setWindowModality(Qt::WindowModal);
    setFixedSize(size);
    m_layout->setContentsMargins(margin, margin, margin, margin);
    m_layout->setSpacing(spacing);
    m_cancel->setObjectName(objectName + u".cancel"_qs);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_error->setObjectName(objectName + u".error"_qs);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(pickerFonts::caption(font()));
    m_error->hide();
}

void PickerSheet::showError(const QString &message)
{
    setTextColor(m_error, AppPalette::warning().in(colorSchemeOf(this)));
    m_error->setText(message);
    m_error->show();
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
