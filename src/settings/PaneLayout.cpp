#include "settings/PaneLayout.h"

#include "picker/AppPalette.h"
#include "picker/PickerStyle.h"
#include "picker/PickerSymbols.h"
#include "model/ExcludedApplication.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pellora::paneLayout {

namespace {

QWidget *line(QWidget *parent, double opacity)
{
    auto *hairline = new QFrame(parent);
    hairline->setFixedHeight(1);
    hairline->setAutoFillBackground(true);
    QPalette palette = hairline->palette();
    palette.setColor(QPalette::Window,
                     withOpacity(AppPalette::panelBorder().in(colorSchemeOf(parent)), opacity));
    hairline->setPalette(palette);
    return hairline;
}

} // namespace

std::pair<QWidget *, QVBoxLayout *> panel(QWidget *parent)
{
    auto *group = new QWidget(parent);
    auto *outer = new QVBoxLayout(group);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(2, 1, 2, 9);
    rows->setSpacing(9);
    outer->addLayout(rows);
    outer->addWidget(line(group, 0.7));
    return {group, rows};
}

QWidget *divider(QWidget *parent)
{
    return line(parent, 1.0);
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(pickerFonts::caption(label->font()));
    setTextColor(label, AppPalette::secondaryText().in(colorSchemeOf(parent)));
    return label;
}

QFont headlineFont(const QFont &base)
{
    return pickerFonts::sized(base, 13, QFont::DemiBold);
}

void makeScrollingPane(QScrollArea *pane, QWidget *content)
{
    pane->setFrameShape(QFrame::NoFrame);
    pane->setWidgetResizable(true);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    content->setAutoFillBackground(false);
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
    if (PickerSymbols::canDraw(symbolName) || !PickerSymbols::themeNames(symbolName).isEmpty())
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
