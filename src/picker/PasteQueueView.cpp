#include "picker/PasteQueueView.h"

#include "picker/PickerButtons.h"
#include "picker/PickerStyle.h"
#include "picker/PickerSymbols.h"
#include "picker/PickerTexts.h"
#include "picker/SymbolLabel.h"
#include "viewmodel/ViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellora {

namespace {

QToolButton *symbolButton(const QString &symbol, const QString &accessibleName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(PickerSymbols::icon(symbol, AppPalette::primaryText(colorSchemeOf(parent))));
    button->setIconSize(QSize(12, 12));
    button->setMinimumSize(24, 24);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    return button;
}

} // namespace

PasteQueueView::PasteQueueView(ViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("pellora.pasteQueue"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout;
    auto *symbol = new SymbolLabel(QSize(14, 14), 12, this);
    symbol->setSymbol(u"text.append"_qs, SymbolLabel::primary());
    header->addWidget(symbol);
    auto *title = new QLabel(pickerTexts::pasteQueue.toString(), this);
    title->setFont(pickerFonts::sized(pickerFonts::caption(font()), 11.5, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    auto *reset = new PickerButton(pickerTexts::reset.toString(), PickerButton::Look::link, this);
    reset->setObjectName(QStringLiteral("pellora.pasteQueue.reset"));
    connect(reset, &QPushButton::clicked, this, [this] { m_viewModel.resetPasteQueueOrder(); });
    header->addWidget(reset);
    auto *cancel = new PickerButton(pickerTexts::cancel.toString(), PickerButton::Look::link, this);
    cancel->setObjectName(QStringLiteral("pellora.pasteQueue.cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_viewModel.cancelPasteQueue(); });
    header->addWidget(cancel);
    layout->addLayout(header);
    // The hint has a line of its own: beside the title and the two buttons it would not fit
    // the picker's width.
    auto *hint = new QLabel(pickerTexts::pastesNext.toString(), this);
    hint->setObjectName(QStringLiteral("pellora.pasteQueue.hint"));
    hint->setFont(pickerFonts::caption2(font()));
    setTextColor(hint, AppPalette::secondaryText().in(colorSchemeOf(this)));
    layout->addWidget(hint);

    // From a few entries on the rows scroll within the panel's height, each keeping its
    // buttons' height.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pellora.pasteQueue.rows"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *rows = new QWidget(scroll);
    rows->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    m_rows->addStretch(1);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    connect(&m_viewModel, &ViewModel::pasteQueueChanged, this, &PasteQueueView::rebuild);
    connect(&m_viewModel, &ViewModel::clipsChanged, this, &PasteQueueView::rebuild);
    rebuild();
}

void PasteQueueView::rebuild()
{
    // Every row goes; the stretch at the end stays.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QList<ViewModel::QueuedClip> queued = m_viewModel.queuedClips();
    m_rowCount = int(queued.size());
    for (int position = 0; position < m_rowCount; ++position) {
        const ViewModel::QueuedClip &clip = queued.at(position);
        const QString title = clip.item.title();
        auto *row = new QWidget(m_rows->parentWidget());
        row->setObjectName(u"pellora.pasteQueue.row.%1"_qs.arg(position + 1));
        row->setAccessibleName(pickerTexts::queuePosition.toString().arg(position + 1).arg(title));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto *number = new QLabel(QString::number(position + 1), row);
        number->setFont(pickerFonts::caption(font()));
        number->setFixedWidth(18);
        layout->addWidget(number);
        auto *name = new QLabel(row);
        name->setFont(pickerFonts::caption(font()));
        name->setTextFormat(Qt::PlainText);
        name->setText(name->fontMetrics().elidedText(title.simplified(), Qt::ElideRight, 220));
        layout->addWidget(name, 1);

        const QUuid entryID = clip.entry.id;
        auto *earlier =
            symbolButton(u"chevron.up"_qs, pickerTexts::moveEarlier.toString().arg(title), row);
        earlier->setObjectName(QStringLiteral("pellora.pasteQueue.earlier"));
        earlier->setEnabled(position > 0);
        connect(earlier, &QToolButton::clicked, this,
                [this, entryID] { m_viewModel.moveQueueEntry(entryID, -1); });
        auto *later =
            symbolButton(u"chevron.down"_qs, pickerTexts::moveLater.toString().arg(title), row);
        later->setObjectName(QStringLiteral("pellora.pasteQueue.later"));
        later->setEnabled(position < m_rowCount - 1);
        connect(later, &QToolButton::clicked, this,
                [this, entryID] { m_viewModel.moveQueueEntry(entryID, 1); });
        auto *remove =
            symbolButton(u"xmark"_qs, pickerTexts::removeFromQueue.toString().arg(title), row);
        remove->setObjectName(QStringLiteral("pellora.pasteQueue.remove"));
        connect(remove, &QToolButton::clicked, this,
                [this, entryID] { m_viewModel.removeQueueEntry(entryID); });
        layout->addWidget(earlier);
        layout->addWidget(later);
        layout->addWidget(remove);
        m_rows->insertWidget(position, row);
    }
}

void PasteQueueView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppPalette::controlFill().in(colorSchemeOf(this)));
}

} // namespace pellora
