#include "settings/PaneLayout.h"

#include "model/ExcludedApplication.h"
#include "picker/PickerSymbols.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"

#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>

namespace pellora::paneLayout {

ColoredLabel *caption(const QString &text, const NamedColor &color, QWidget *parent)
{
    auto *label = new ColoredLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(settingsFonts::caption(parent->font()));
    label->setColor(&color);
    label->setWrapping();
    return label;
}

void makeScrollingPane(QScrollArea *pane, QWidget *content)
{
    pane->setFrameShape(QFrame::NoFrame);
    pane->setWidgetResizable(true);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    content->setAutoFillBackground(false);
    // The rows keep the General pane's gap from the scroll bar.
    if (QLayout *layout = content->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setRight(scrollBarGap);
        layout->setContentsMargins(margins);
    }
    pane->setWidget(content);
    pane->viewport()->setAutoFillBackground(false);
}

QString drawableSymbol(const QString &symbolName)
{
    static const QHash<QString, QString> nearest{
        {QStringLiteral("lock.shield"), QStringLiteral("hand.raised")},
        {QStringLiteral("checkmark.shield.fill"), QStringLiteral("checkmark")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("checkmark")},
        {QStringLiteral("pause.circle.fill"), QStringLiteral("pause.circle")},
    };
    if (SettingsSymbols::canDraw(symbolName) || !PickerSymbols::themeNames(symbolName).isEmpty())
        return symbolName;
    return nearest.value(symbolName, symbolName);
}

QLabel *applicationIcon(const ExcludedApplication &application, const Workspace &workspace,
                        int side, QWidget *parent)
{
    const std::optional<QIcon> icon = application.resolvedApplicationIcon(workspace);
    if (!icon)
        return nullptr;
    auto *image = new QLabel(parent);
    image->setPixmap(icon->pixmap(QSize(side, side)));
    image->setFixedSize(side, side);
    return image;
}

} // namespace pellora::paneLayout
