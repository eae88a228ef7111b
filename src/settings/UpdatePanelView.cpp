#include "settings/UpdatePanelView.h"

#include "picker/PickerStyle.h"
#include "services/AppUpdateController.h"
#include "settings/AboutSettingsModel.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"
#include "settings/UpdatePanelModel.h"
#include "settings/UpdatePanelTexts.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellora {

namespace texts = updatePanelTexts;

// The status symbol on a faint disc of its colour.
class UpdatePanelView::Indicator : public QWidget {
public:
    explicit Indicator(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(42, 42);
        setObjectName(QStringLiteral("updateIndicator"));
    }

    void show(const NamedColor &color, const QString &symbol)
    {
        m_color = &color;
        m_symbol = symbol;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_color)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_color->in(colorSchemeOf(this));
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color, 0.16));
        painter.drawEllipse(QRectF(rect()));
        constexpr int side = 20;
        const QPixmap symbol =
            SettingsSymbols::pixmap(m_symbol, QSize(side, side), color, devicePixelRatioF());
        painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side), symbol);
    }

    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            update();
    }

private:
    const NamedColor *m_color = nullptr;
    QString m_symbol;
};

namespace {

QPushButton *actionButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void setSymbol(QPushButton *button, const QString &symbol)
{
    button->setIcon(SettingsSymbols::icon(symbol, AppPalette::accent().in(colorSchemeOf(button))));
}

} // namespace

UpdatePanelView::UpdatePanelView(AppUpdateController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_indicator(new Indicator(this))
    , m_title(new ColoredLabel(QString(), this))
    , m_detail(new ColoredLabel(QString(), this))
    , m_update(actionButton(QStringLiteral("updateButton"), this))
    , m_download(actionButton(QStringLiteral("downloadLink"), this))
    , m_refresh(actionButton(QStringLiteral("refreshButton"), this))
{
    setObjectName(QStringLiteral("updatePanel"));
    m_title->setObjectName(QStringLiteral("updateTitle"));
    m_title->setFont(settingsFonts::sized(m_title->font(), 17, QFont::DemiBold));
    m_detail->setObjectName(QStringLiteral("updateDetail"));
    m_detail->setFont(settingsFonts::sized(m_detail->font(), 12));
    m_detail->setColor(&AppPalette::secondaryText());
    m_detail->setWrapping();

    m_download->setText(texts::downloadLink.toString());
    m_download->setFlat(true);
    m_download->setCursor(Qt::PointingHandCursor);
    m_download->setToolTip(downloadAddress().toString());
    m_refresh->setText(texts::refreshButton.toString());

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(8);
    actions->addWidget(m_update);
    actions->addWidget(m_download);
    actions->addWidget(m_refresh);
    actions->addStretch(1);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addLayout(actions);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(13);
    layout->addWidget(m_indicator, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);

    connect(m_update, &QPushButton::clicked, &m_controller,
            &AppUpdateController::startUserUpdateCheck);
    connect(m_refresh, &QPushButton::clicked, &m_controller,
            &AppUpdateController::startBackgroundUpdateCheck);
    connect(m_download, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(downloadAddress()); });
    connect(&m_controller, &AppUpdateController::statusChanged, this, &UpdatePanelView::refresh);
    connect(&m_controller, &AppUpdateController::isPreparingUserInitiatedUpdateChanged, this,
            &UpdatePanelView::refresh);
    refresh();
}

void UpdatePanelView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void UpdatePanelView::refresh()
{
    const UpdatePanelPresentation shown = presentUpdatePanel(m_controller);
    m_indicator->show(*shown.indicatorColor, shown.indicatorSymbol);
    m_indicator->setAccessibleName(shown.title);
    m_title->setText(shown.title);
    m_detail->setText(shown.detail);
    m_update->setText(shown.mainButtonTitle);
    setSymbol(m_update, shown.mainButtonSymbol);
    m_update->setEnabled(shown.mainButtonEnabled);
    setSymbol(m_download, texts::downloadSymbol.toString());
    setSymbol(m_refresh, texts::refreshSymbol.toString());
    m_download->setVisible(shown.showsDownloadAndRefresh);
    m_refresh->setVisible(shown.showsDownloadAndRefresh);
    m_refresh->setEnabled(shown.refreshEnabled);
}

} // namespace pellora
