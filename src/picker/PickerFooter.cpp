#include "picker/PickerFooter.h"

#include "picker/PickerStyle.h"
#include "picker/PickerTexts.h"

#include <QAbstractButton>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace pellora {

namespace {

// A plain full-width button: its title on the left, its key hint in muted text on the right.
class FooterButton : public QAbstractButton {
public:
    FooterButton(const QString &title, const QString &hint, QMargins padding, QWidget *parent)
        : QAbstractButton(parent)
        , m_hint(hint)
        , m_padding(padding)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(pickerFonts::body(font()));
        return {metrics.horizontalAdvance(text()) + 80,
                metrics.height() + m_padding.top() + m_padding.bottom()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const ColorScheme scheme = colorSchemeOf(this);
        if (underMouse() || hasFocus())
            painter.fillRect(rect(),
                             withOpacity(AppPalette::accent().in(scheme), isDown() ? 0.12 : 0.06));
        const QRect area = rect().marginsRemoved(m_padding);
        painter.setFont(pickerFonts::body(font()));
        painter.setPen(AppPalette::primaryText(scheme));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text());
        QFont hintFont = pickerFonts::sized(font(), 11, QFont::Medium);
        painter.setFont(hintFont);
        painter.setPen(AppPalette::mutedText().in(scheme));
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, m_hint);
    }

private:
    QString m_hint;
    QMargins m_padding;
};

} // namespace

PickerFooter::PickerFooter(PlainCallback onOpenSettings, PlainCallback openSettings,
                           PlainCallback onQuit, QWidget *parent)
    : QWidget(parent)
    , m_onOpenSettings(std::move(onOpenSettings))
    , m_openSettings(std::move(openSettings))
    , m_onQuit(std::move(onQuit))
    , m_settingsButton(new FooterButton(pickerTexts::openSettings.toString(),
                                        pickerTexts::openSettingsShortcut.toString(),
                                        QMargins(12, 7, 12, 7), this))
    , m_quitButton(new FooterButton(pickerTexts::quitPellora.toString(),
                                    pickerTexts::quitPelloraShortcut.toString(),
                                    QMargins(12, 7, 12, 8), this))
{
    setObjectName(QStringLiteral("pellora.footer"));
    m_settingsButton->setObjectName(QStringLiteral("pellora.footer.openSettings"));
    m_quitButton->setObjectName(QStringLiteral("pellora.footer.quit"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_settingsButton);
    layout->addWidget(m_quitButton);
    connect(m_settingsButton, &QAbstractButton::clicked, this, &PickerFooter::openSettingsChosen);
    connect(m_quitButton, &QAbstractButton::clicked, this, &PickerFooter::quitChosen);

    // The keys work whether or not the buttons can take focus.
    auto *settingsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    settingsKey->setContext(Qt::WindowShortcut);
    connect(settingsKey, &QShortcut::activated, this, &PickerFooter::openSettingsChosen);
    auto *quitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quitKey->setContext(Qt::WindowShortcut);
    connect(quitKey, &QShortcut::activated, this, &PickerFooter::quitChosen);
    setAccessibilityMode(false);
}

void PickerFooter::setAccessibilityMode(bool accessibilityMode)
{
    const Qt::FocusPolicy policy = accessibilityMode ? Qt::StrongFocus : Qt::NoFocus;
    m_settingsButton->setFocusPolicy(policy);
    m_quitButton->setFocusPolicy(policy);
}

void PickerFooter::openSettingsChosen()
{
    if (m_onOpenSettings)
        m_onOpenSettings();
    if (m_openSettings)
        m_openSettings();
}

void PickerFooter::quitChosen()
{
    if (m_onQuit)
        m_onQuit();
}

} // namespace pellora
