#include "settings/ContentView.h"

#include "picker/PickerStyle.h"
#include "picker/StatusDot.h"
#include "services/AppUpdateController.h"
#include "settings/BrandMark.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsPanes.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsSymbols.h"
#include "settings/SettingsWindowPresentation.h"
#include "settings/SidebarButton.h"
#include "viewmodel/ViewModel.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellora {

namespace {

// Fills its whole area with the panel border colour: the line between sidebar and detail.
class VerticalDivider : public QWidget {
public:
    explicit VerticalDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), AppPalette::panelBorder().in(colorSchemeOf(this)));
    }
};

// The sidebar's button to an available update: its symbol and "Update <version>" in the accent
// colour, without a frame; the whole row takes clicks.
class UpdateButton : public QPushButton {
public:
    explicit UpdateButton(QWidget *parent)
        : QPushButton(parent)
    {
        setFixedHeight(24);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppPalette::accent().in(colorSchemeOf(this));
        const int left = 8;
        painter.drawPixmap(QPointF(left, (height() - 11) / 2.0),
                           SettingsSymbols::pixmap(QStringLiteral("arrow.down.circle.fill"),
                                                   QSize(11, 11), accent, devicePixelRatioF()));
        const QFont caption = settingsFonts::caption(font());
        painter.setFont(settingsFonts::sized(caption, caption.pixelSize(), QFont::DemiBold));
        painter.setPen(accent);
        const QRect textRect(left + 11 + 7, 0, width() - left - 18 - 8, height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
        if (hasFocus()) {
            painter.setPen(QPen(withOpacity(accent, 0.6), 1.5));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
    }
};

} // namespace

ContentView::ContentView(SettingsEnvironment &environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(QStringLiteral("Pellora Settings"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeSidebar());
    layout->addWidget(new VerticalDivider(this));
    layout->addWidget(makeDetail(), 1);

    ViewModel &viewModel = m_environment.viewModel;
    connect(&viewModel, &ViewModel::appearanceModeChanged, this, &ContentView::applyAppearance);
    connect(&viewModel, &ViewModel::accessibilityModeEnabledChanged, this,
            &ContentView::applyAccessibilityMode);
    connect(&viewModel, &ViewModel::isOnboardingPresentedChanged, this,
            &ContentView::followOnboardingRequest);
    if (m_environment.updateController) {
        connect(m_environment.updateController, &AppUpdateController::statusChanged, this,
                &ContentView::refreshUpdateRow);
    }

    setMinimumSize(minimumSettingsWindowSize());
    resize(idealSettingsWindowSize(viewModel.accessibilityModeEnabled()));
    applyAppearance();
    selectSection(SettingsSection::general);
    followOnboardingRequest();
}

ContentView::~ContentView()
{
    // The pane goes first: a recorder in it lets the shell have its shortcut back.
    delete m_pane;
    m_pane = nullptr;
}

QWidget *ContentView::makeSidebar()
{
    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->setContentsMargins(0, 2, 0, 0);
    header->addWidget(new BrandMark(sidebar));
    auto *name = new ColoredLabel(tr("Pellora"), sidebar);
    name->setObjectName(QStringLiteral("brandName"));
    name->setFont(settingsFonts::sized(font(), 15, QFont::DemiBold));
    header->addWidget(name);
    header->addStretch(1);
    column->addLayout(header);

    auto *list = new QVBoxLayout;
    list->setSpacing(2);
    for (SettingsSection section : allSettingsSections) {
        auto *button = new SidebarButton(section, sidebar);
        connect(button, &QAbstractButton::clicked, this,
                [this, section] { selectSection(section); });
        connect(button, &SidebarButton::stepRequested, this, &ContentView::moveSelection);
        m_sidebarButtons[section] = button;
        list->addWidget(button);
    }
    column->addLayout(list);
    column->addStretch(1);

    m_updateButton = new UpdateButton(sidebar);
    m_updateButton->setObjectName(QStringLiteral("updateAvailableButton"));
    connect(m_updateButton, &QPushButton::clicked, this,
            [this] { selectSection(SettingsSection::about); });
    column->addWidget(m_updateButton);

    m_updateStatus = new QWidget(sidebar);
    m_updateStatus->setObjectName(QStringLiteral("updateStatusRow"));
    auto *statusRow = new QHBoxLayout(m_updateStatus);
    statusRow->setContentsMargins(8, 0, 8, 2);
    statusRow->setSpacing(6);
    m_updateDot = new StatusDot(7, m_updateStatus);
    m_updateDot->setObjectName(QStringLiteral("updateStatusDot"));
    statusRow->addWidget(m_updateDot);
    m_updateStatusTitle = new ColoredLabel(QString(), m_updateStatus);
    m_updateStatusTitle->setObjectName(QStringLiteral("updateStatusTitle"));
    m_updateStatusTitle->setFont(settingsFonts::caption(font()));
    m_updateStatusTitle->setColor(&AppPalette::mutedText());
    statusRow->addWidget(m_updateStatusTitle);
    statusRow->addStretch(1);
    column->addWidget(m_updateStatus);
    return sidebar;
}

QWidget *ContentView::makeDetail()
{
    auto *detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("settingsDetail"));
    m_detailLayout = new QVBoxLayout(detail);
    m_detailLayout->setContentsMargins(22, 22, 22, 22);
    m_detailLayout->setSpacing(14);
    auto *header = new QVBoxLayout;
    header->setSpacing(2);
    m_title = new ColoredLabel(QString(), detail);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setFont(settingsFonts::sized(font(), 20, QFont::DemiBold));
    m_subtitle = new ColoredLabel(QString(), detail);
    m_subtitle->setObjectName(QStringLiteral("sectionSubtitle"));
    m_subtitle->setFont(settingsFonts::caption(font()));
    m_subtitle->setColor(&AppPalette::mutedText());
    header->addWidget(m_title);
    header->addWidget(m_subtitle);
    m_detailLayout->addLayout(header);
    return detail;
}

void ContentView::selectSection(SettingsSection section)
{
    const bool paneHadFocus = m_pane && m_pane->isAncestorOf(focusWidget());
    m_selectedSection = section;
    for (auto &[rowSection, button] : m_sidebarButtons)
        button->setSelected(rowSection == section);
    m_title->setText(title(section));
    m_subtitle->setText(subtitle(section));
    // The previous pane goes with its local state; the new one starts afresh.
    delete m_pane;
    m_pane = createSettingsPane(section, m_environment, m_detailLayout->parentWidget());
    // The pane takes the rest of the height; a short one keeps its rows at the top.
    m_detailLayout->addWidget(m_pane, 1);
    m_pane->show();
    if (paneHadFocus)
        m_sidebarButtons.at(section)->setFocus();
}

void ContentView::moveSelection(int step)
{
    const auto index = static_cast<int>(m_selectedSection) + step;
    if (index < 0 || index >= static_cast<int>(allSettingsSections.size()))
        return;
    const SettingsSection section = allSettingsSections[static_cast<std::size_t>(index)];
    selectSection(section);
    m_sidebarButtons.at(section)->setFocus();
}

QSize ContentView::sizeHint() const
{
    return idealSettingsWindowSize(m_environment.viewModel.accessibilityModeEnabled());
}

void ContentView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The desktop switched between light and dark: follow it unless the user chose one.
    if (event->type() == QEvent::ApplicationPaletteChange && !m_applyingAppearance &&
        !preferredColorScheme(m_environment.viewModel.appearanceMode()))
        applyAppearance();
}

void ContentView::applyAppearance()
{
    m_applyingAppearance = true;
    const ColorScheme scheme = preferredColorScheme(m_environment.viewModel.appearanceMode())
                                   .value_or(desktopColorScheme());
    QPalette palette = AppPalette::widgetPalette(scheme);
    // Check boxes and fields stand out from the window in both schemes.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, AppPalette::controlFill().in(scheme));
    setPalette(palette);
    m_applyingAppearance = false;
    refreshUpdateRow();
    update();
}

void ContentView::applyAccessibilityMode()
{
    resize(idealSettingsWindowSize(m_environment.viewModel.accessibilityModeEnabled())
               .expandedTo(minimumSettingsWindowSize()));
}

void ContentView::refreshUpdateRow()
{
    AppUpdateController *controller = m_environment.updateController;
    const UpdateRowState state =
        controller ? updateRowState(controller->status(), controller->statusTitle(),
                                    controller->isUpdateFeedConfigured())
                   : updateRowWithoutChecker();
    m_updateButton->setVisible(state.isUpdateButton);
    m_updateStatus->setVisible(!state.isUpdateButton);
    if (state.isUpdateButton) {
        m_updateButton->setText(state.text);
        m_updateButton->setAccessibleName(state.text);
    } else {
        static_cast<StatusDot *>(m_updateDot)->setColor(state.color);
        m_updateStatusTitle->setText(state.text);
    }
}

void ContentView::followOnboardingRequest()
{
    ViewModel &viewModel = m_environment.viewModel;
    if (!viewModel.isOnboardingPresented()) {
        if (m_onboardingSheet)
            m_onboardingSheet->close();
        return;
    }
    if (m_onboardingSheet || !m_environment.makeOnboardingSheet)
        return;
    QDialog *sheet = m_environment.makeOnboardingSheet(this);
    if (!sheet)
        return;
    m_onboardingSheet = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Closed in any other way than by completing onboarding: the request ends too.
    connect(sheet, &QDialog::finished, this, [this] {
        if (m_environment.viewModel.isOnboardingPresented())
            m_environment.viewModel.setIsOnboardingPresented(false);
    });
    sheet->open();
}

} // namespace pellora
