#include "picker/PickerHeader.h"

#include "picker/PickerPresentation.h"
#include "picker/PickerStyle.h"
#include "picker/PickerSymbols.h"
#include "picker/PickerTexts.h"
#include "picker/StatusDot.h"
#include "picker/SymbolLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace pellora {

namespace {

// The privacy menu's button: the hand symbol alone, a light fill under the pointer.
class SymbolMenuButton : public QToolButton {
public:
    explicit SymbolMenuButton(QWidget *parent)
        : QToolButton(parent)
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(26, 24);
    }
    void setSymbol(const QString &symbol)
    {
        m_symbol = symbol;
        setProperty("pelloraSymbol", symbol);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorSchemeOf(this);
        if (underMouse() || isDown() || hasFocus()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 5, 5);
            painter.fillPath(shape, AppPalette::controlFill().in(scheme));
        }
        const QSize side(15, 15);
        painter.drawPixmap(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2),
                           PickerSymbols::pixmap(m_symbol, side, AppPalette::primaryText(scheme),
                                                 devicePixelRatioF()));
    }

private:
    QString m_symbol;
};

QColor statusColor(bool warning, ColorScheme scheme)
{
    return warning ? AppPalette::warning().in(scheme) : AppPalette::success().in(scheme);
}

} // namespace

PickerHeader::PickerHeader(PlainCallback onResume, PlainCallback onIgnoreNext, QWidget *parent)
    : QWidget(parent)
    , m_onResume(std::move(onResume))
    , m_onIgnoreNext(std::move(onIgnoreNext))
    , m_dot(new StatusDot(5, this))
    , m_status(new QLabel(this))
    , m_privacyButton(new SymbolMenuButton(this))
    , m_privacyMenu(new QMenu(this))
    , m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("pellora.header"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);

    auto *clip = new SymbolLabel(QSize(20, 24), 15, this);
    clip->setSymbol(QStringLiteral("paperclip"), SymbolLabel::named(AppPalette::accent()));
    layout->addWidget(clip);

    auto *title = new QLabel(pickerTexts::productTitle.toString(), this);
    title->setFont(pickerFonts::sized(font(), 13, QFont::DemiBold));
    layout->addWidget(title);

    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_status->setObjectName(QStringLiteral("pellora.header.status"));
    m_status->setFont(pickerFonts::caption2(font()));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setMinimumWidth(0);
    // The line takes the room the title, the menu and the count leave; when the count is long
    // (100,000 clips) it goes on to a second line rather than being cut.
    m_status->setWordWrap(true);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_status, 1);

    m_privacyButton->setObjectName(QStringLiteral("pellora.header.privacy"));
    m_privacyButton->setFocusPolicy(Qt::TabFocus);
    connect(m_privacyButton, &QToolButton::clicked, this, [this] {
        m_privacyMenu->popup(m_privacyButton->mapToGlobal(QPoint(0, m_privacyButton->height())));
    });
    layout->addWidget(m_privacyButton);

    m_count->setObjectName(QStringLiteral("pellora.header.count"));
    // The desktop fonts' digits are of one width, so the count does not jitter.
    QFont countFont = pickerFonts::sized(font(), 11.5, QFont::Medium);
    m_count->setFont(countFont);
    layout->addWidget(m_count);

    refresh();
}

void PickerHeader::setState(const PickerHeaderState &state)
{
    m_state = state;
    refresh();
}

void PickerHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void PickerHeader::refresh()
{
    const ColorScheme scheme = colorSchemeOf(this);
    const bool warning = headerStatusIsWarning(m_state.isPaused, m_state.hasPermissionIssue);
    static_cast<StatusDot *>(m_dot)->setColor(warning ? &AppPalette::warning()
                                                     : &AppPalette::success());

    m_status->setText(m_state.statusTitle);
    m_status->setAccessibleName(m_state.statusTitle);
    setTextColor(m_status, statusColor(warning, scheme));

    const QString symbol = privacyMenuSymbol(m_state.isIgnoringNextCopy);
    static_cast<SymbolMenuButton *>(m_privacyButton)->setSymbol(symbol);
    const QString label = privacyMenuAccessibilityLabel(m_state.isIgnoringNextCopy);
    m_privacyButton->setAccessibleName(label);
    m_privacyButton->setToolTip(label);

    m_privacyMenu->clear();
    for (PrivacyMenuEntry entry : privacyMenuEntries(m_state.isPaused)) {
        QAction *action = m_privacyMenu->addAction(privacyMenuEntryTitle(entry));
        const PlainCallback &callback =
            entry == PrivacyMenuEntry::resumeImmediately ? m_onResume : m_onIgnoreNext;
        connect(action, &QAction::triggered, this, [&callback] {
            if (callback)
                callback();
        });
    }

    m_count->setText(clipCountText(m_state.clipCount));
    setTextColor(m_count, AppPalette::secondaryText().in(scheme));
}

} // namespace pellora
