#include "settings/SettingsPanel.h"

#include "picker/AppPalette.h"
#include "picker/PickerStyle.h"
#include "settings/SettingsStyle.h"

#include <QPainter>
#include <QVBoxLayout>

namespace pellora {

namespace {
constexpr double hairlineOpacity = 0.7;
}

SettingsPanel::SettingsPanel(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    m_rows->setSpacing(9);
    m_rows->setContentsMargins(2, 1, 2, 10);
    m_rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void SettingsPanel::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

void SettingsPanel::addRow(QLayout *row)
{
    m_rows->addLayout(row);
}

void SettingsPanel::addDivider()
{
    m_rows->addWidget(new PanelDivider(this));
}

void SettingsPanel::paintEvent(QPaintEvent *)
{
    // The hairline takes the last point of the 10-point space under the rows.
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1),
                     withOpacity(AppPalette::panelBorder().in(colorSchemeOf(this)),
                                 hairlineOpacity));
}

} // namespace pellora
