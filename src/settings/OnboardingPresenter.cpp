#include "settings/OnboardingPresenter.h"

#include "settings/OnboardingView.h"
#include "viewmodel/ViewModel.h"

namespace pellora {

OnboardingPresenter::OnboardingPresenter(ViewModel &viewModel, PelloraAnalytics &analytics,
                                         AccessibilityAnnouncer &announcer, HostWindow hostWindow,
                                         QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_analytics(analytics)
    , m_announcer(announcer)
    , m_hostWindow(std::move(hostWindow))
{
    connect(&m_viewModel, &ViewModel::isOnboardingPresentedChanged, this,
            &OnboardingPresenter::presentIfRequested);
}

OnboardingPresenter::~OnboardingPresenter()
{
    delete m_sheet.data();
}

PelloraOnboardingView *OnboardingPresenter::sheet() const
{
    return m_sheet;
}

void OnboardingPresenter::presentIfRequested()
{
    if (!m_viewModel.isOnboardingPresented())
        return; // the sheet closes itself when the view model stops asking
    if (m_sheet) {
        // Asked for again while it is open (behind a window, or minimized with the settings).
        bringWindowForward(*m_sheet, m_askWindowManager);
        return;
    }
    QWidget *host = m_hostWindow ? m_hostWindow() : nullptr;
    m_sheet = new PelloraOnboardingView(m_viewModel, m_analytics, m_announcer, host,
                                        m_accessibilityBus);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(host ? Qt::WindowModal : Qt::ApplicationModal);
    m_sheet->open();
    bringWindowForward(*m_sheet, m_askWindowManager);
}

} // namespace pellora
