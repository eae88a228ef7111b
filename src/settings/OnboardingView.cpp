#include "settings/OnboardingView.h"

#include "picker/AppPalette.h"
#include "picker/PickerButtons.h"
#include "picker/PickerStyle.h"
#include "picker/PickerTexts.h"
#include "services/AnalyticsEvent.h"
#include "services/PelloraAnalytics.h"
#include "platform/accessibilitybus/AccessibilityBus.h"
#include "services/ScreenReaderAnnouncements.h"
#include "settings/GeneralSettingsPresentation.h"
#include "settings/OnboardingPages.h"
#include "settings/PaneLayout.h"
#include "settings/SettingsSymbols.h"
#include "settings/StatusRow.h"
#include "viewmodel/ViewModel.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pellora {

namespace {

constexpr int sheetInset = 28;
constexpr int sheetSpacing = 20;
constexpr int bodyMaximumWidth = 430;
constexpr int pageSymbolSide = 42;

QFont titleFont(const QFont &base)
{
    return pickerFonts::sized(base, 17, QFont::DemiBold);
}

QPushButton *withoutDefaultAction(QPushButton *button)
{
    // A focused button does not take Return: Return moves forward (the page's default button)
    // and nothing else, and the final choice between the two finishing buttons has no default:
    // it is made on purpose.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The page title as assistive technologies see it: a heading whose name is its text.
class OnboardingHeading : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
};

class OnboardingHeadingAccessible : public QAccessibleWidget {
public:
    explicit OnboardingHeadingAccessible(QWidget *heading)
        : QAccessibleWidget(heading, QAccessible::Heading)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *onboardingHeadingAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("pellora::OnboardingHeading") && object->isWidgetType())
        return new OnboardingHeadingAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

PelloraOnboardingView::PelloraOnboardingView(ViewModel &viewModel, PelloraAnalytics &analytics,
                                             AccessibilityAnnouncer &announcer, QWidget *parent,
                                             const AccessibilityBus *accessibilityBus)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_viewModel(viewModel)
    , m_analytics(analytics)
    , m_announcer(announcer)
    , m_accessibilityBus(accessibilityBus)
    , m_isGuide(viewModel.hasCompletedOnboarding())
{
    // Only the guide offers a close button: the first run ends with a choice.
    if (m_isGuide)
        setWindowFlag(Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("pellora.onboarding"));
    setWindowTitle(onboardingPages().front().title);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(sheetInset, sheetInset, sheetInset, sheetInset);
    layout->setSpacing(sheetSpacing);

    m_symbol = new SettingsSymbolLabel(QSize(pageSymbolSide, pageSymbolSide), pageSymbolSide, this);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);

    static const bool headingsAreAccessible =
        (QAccessible::installFactory(onboardingHeadingAccessible), true);
    Q_UNUSED(headingsAreAccessible);
    m_heading = new OnboardingHeading(this);
    m_heading->setObjectName(QStringLiteral("pellora.onboarding.heading"));
    m_heading->setFont(titleFont(font()));
    m_heading->setAlignment(Qt::AlignCenter);
    // The heading takes focus on show and on every page change, so a screen reader starts
    // reading each page at its title.
    m_heading->setFocusPolicy(Qt::StrongFocus);

    m_stepCaption = new QLabel(this);
    m_stepCaption->setFont(pickerFonts::caption(font()));
    m_stepCaption->setAlignment(Qt::AlignCenter);

    // The title and its caption stand together as one header.
    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(m_heading);
    header->addWidget(m_stepCaption);
    layout->addLayout(header);

    m_body = new QLabel(this);
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Full width with side margins rather than centred at a fixed width, so that the layout
    // gives the wrapped text all the height it needs.
    layout->addWidget(m_body);

    m_permissionBlock = new QWidget(this);
    auto *permission = new QVBoxLayout(m_permissionBlock);
    permission->setContentsMargins(0, 0, 0, 0);
    permission->setSpacing(sheetSpacing);
    m_status = new StatusRow(OnboardingTexts::automaticPaste.toString(), QString(),
                             AppPalette::warning(), QString(), m_permissionBlock);
    m_status->setObjectName(QStringLiteral("pellora.onboarding.automaticPaste"));
    permission->addWidget(m_status);
    // The page says that typed keywords need the accessibility bus: whether it is on shows
    // here too, and follows it while the sheet is open.
    if (m_accessibilityBus) {
        m_accessibilityBusStatus = new StatusRow(
            generalSettingsTexts::accessibilityBus.toString(), QString(),
            AppPalette::secondaryText(), QString(), m_permissionBlock);
        m_accessibilityBusStatus->setObjectName(QStringLiteral("pellora.onboarding.accessibilityBus"));
        permission->addWidget(m_accessibilityBusStatus);
        connect(m_accessibilityBus, &AccessibilityBus::stateChanged, this,
                &PelloraOnboardingView::renderPermissionBlock);
    }
    // Checking again is the one way to a grant here: the desktop has no permission pane for
    // posting keys to open.
    m_allowAccessibility = withoutDefaultAction(
        new QPushButton(pickerTexts::allowAccessibility.toString(), m_permissionBlock));
    permission->addWidget(m_allowAccessibility, 0, Qt::AlignHCenter);
    m_permissionBlock->setFixedWidth(bodyMaximumWidth);
    layout->addWidget(m_permissionBlock, 0, Qt::AlignHCenter);

    layout->addStretch(1);

    auto *footer = new QHBoxLayout;
    m_back = addFooterButton(OnboardingTexts::back.toString(), false);
    footer->addWidget(m_back);
    footer->addStretch(1);
    m_continue = addFooterButton(OnboardingTexts::continueTitle.toString(), true);
    m_startOff = addFooterButton(OnboardingTexts::startWithMonitoringOff.toString(), false);
    // Not in the accent fill of "Continue": that look says Return presses it, and Return makes
    // no choice here.
    m_startOn = addFooterButton(OnboardingTexts::startMonitoring.toString(), false);
    footer->addWidget(m_continue);
    footer->addWidget(m_startOff);
    footer->addWidget(m_startOn);
    layout->addLayout(footer);

    connect(m_back, &QPushButton::clicked, this, &PelloraOnboardingView::goBack);
    connect(m_continue, &QPushButton::clicked, this, &PelloraOnboardingView::goForward);
    connect(m_startOff, &QPushButton::clicked, this,
            [this] { m_viewModel.completeOnboarding(false); });
    connect(m_startOn, &QPushButton::clicked, this,
            [this] { m_viewModel.completeOnboarding(true); });
    connect(m_allowAccessibility, &QPushButton::clicked, this,
            &PelloraOnboardingView::requestAccessibility);

    connect(&m_viewModel, &ViewModel::permissionSnapshotChanged, this,
            &PelloraOnboardingView::renderPermissionBlock);
    connect(&m_viewModel, &ViewModel::accessibilityModeEnabledChanged, this,
            &PelloraOnboardingView::applySize);
    connect(&m_viewModel, &ViewModel::appearanceModeChanged, this,
            &PelloraOnboardingView::applyColorScheme);
    connect(&m_viewModel, &ViewModel::isOnboardingPresentedChanged, this,
            &PelloraOnboardingView::closeWhenFinished);

    applyColorScheme();
    applySize();
}

QPushButton *PelloraOnboardingView::addFooterButton(const QString &title, bool prominent)
{
    QPushButton *button = prominent ? new PickerButton(title, PickerButton::Look::prominent, this)
                                    : new QPushButton(title, this);
    return withoutDefaultAction(button);
}

void PelloraOnboardingView::goBack()
{
    if (m_page > 0)
        setPage(m_page - 1);
}

void PelloraOnboardingView::goForward()
{
    if (m_page < onboardingPageCount - 1)
        setPage(m_page + 1);
}

void PelloraOnboardingView::reject()
{
    if (m_isGuide)
        m_viewModel.setIsOnboardingPresented(false);
}

void PelloraOnboardingView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    focusHeading();
}

void PelloraOnboardingView::closeEvent(QCloseEvent *event)
{
    // The window's close button and the window manager's close request (Alt+F4) put the guide
    // away, and leave the first run's sheet open while the view model still asks for it.
    if (m_isGuide)
        m_viewModel.setIsOnboardingPresented(false);
    if (m_viewModel.isOnboardingPresented())
        event->ignore();
    else
        event->accept();
}

void PelloraOnboardingView::setPage(int page)
{
    m_page = page;
    render();
    focusHeading();
    if (m_viewModel.accessibilityModeEnabled())
        announceForScreenReader(onboardingStepAnnouncement(m_page), AnnouncementPriority::medium,
                             m_announcer);
}

void PelloraOnboardingView::render()
{
    const OnboardingPage &page = onboardingPages().at(m_page);
    const ColorScheme scheme = colorSchemeOf(this);
    m_symbol->setSymbol(paneLayout::drawableSymbol(page.symbolName),
                        SymbolLabel::named(AppPalette::accent()));
    m_heading->setText(page.title);
    m_heading->setAccessibleName(page.title);
    m_stepCaption->setText(onboardingStepCaption(m_page));
    setTextColor(m_stepCaption, AppPalette::mutedText().in(scheme));
    m_body->setText(page.body);
    setTextColor(m_body, AppPalette::secondaryText().in(scheme));

    const OnboardingFooter footer = onboardingFooter(m_page);
    m_back->setVisible(footer.showsBack);
    m_continue->setVisible(footer.showsContinue);
    m_continue->setDefault(footer.showsContinue);
    m_startOff->setVisible(footer.showsFinishingButtons);
    m_startOn->setVisible(footer.showsFinishingButtons);
    m_permissionBlock->setVisible(showsPermissionBlock(m_page));
    renderPermissionBlock();
}

void PelloraOnboardingView::renderPermissionBlock()
{
    const AutomaticPasteStatusAppearance status =
        automaticPasteStatusAppearance(m_viewModel.automaticPasteAvailability());
    m_status->setState(status.value, *status.color, paneLayout::drawableSymbol(status.symbolName));
    if (m_accessibilityBusStatus) {
        const StatusRowContent bus = accessibilityBusRow(m_accessibilityBus->state());
        m_accessibilityBusStatus->setState(bus.value, *bus.color,
                                           paneLayout::drawableSymbol(bus.symbolName));
    }
    const bool offersGrant = showsPermissionButtons(m_viewModel.permissionSnapshot());
    m_allowAccessibility->setVisible(offersGrant);
    applySize();
}

void PelloraOnboardingView::applySize()
{
    // The sheet keeps its size unless the desktop's fonts need more height than that: a page's
    // text is never cut.
    const QSize size = onboardingSheetSize(m_viewModel.accessibilityModeEnabled());
    const int sideMargin = std::max(0, (size.width() - 2 * sheetInset - bodyMaximumWidth) / 2);
    m_body->setContentsMargins(sideMargin, 0, sideMargin, 0);
    const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(size.width())
                                                     : layout()->totalSizeHint().height();
    setFixedSize(size.width(), std::max(size.height(), needed));
}

void PelloraOnboardingView::applyColorScheme()
{
    pellora::applyColorScheme(
        this, resolvedColorScheme(m_viewModel.appearanceMode(), desktopColorScheme()));
    render();
}

void PelloraOnboardingView::requestAccessibility()
{
    m_analytics.logAnalyticsEvent(
        AnalyticsEvent::permissionAction,
        {{QStringLiteral("action"), QStringLiteral("accessibility_requested")}});
    m_viewModel.refreshPermissions(true, false);
}

void PelloraOnboardingView::focusHeading()
{
    m_heading->setFocus(Qt::OtherFocusReason);
}

void PelloraOnboardingView::closeWhenFinished()
{
    if (m_viewModel.isOnboardingPresented())
        return;
    done(QDialog::Accepted);
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

} // namespace pellora

#include "OnboardingView.moc"
