#include "app/PelloraApp.h"

#include "app/AppDelegate.h"
#include "app/ClipboardMenuController.h"
#include "app/FirstRunChoice.h"
#include "app/InterimCaptureHandler.h"
#include "app/SingleInstance.h"
#include "app/UITestHarness.h"
#include "backup/PrivateCloudSyncCoordinator.h"
#include "model/ClipboardImageAnalysis.h"
#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"
#include "platform/analytics/HttpAnalyticsClient.h"
#include "platform/analytics/QtNetworkAnalyticsTransport.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/hotkeys/X11HotKeyCenter.h"
#include "platform/keyboard/X11Keyboard.h"
#include "platform/loginitem/InMemoryLoginItem.h"
#include "platform/loginitem/XdgAutostartLoginItem.h"
#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/pasteboard/ToolkitClipboard.h"
#include "platform/pasteboard/X11Pasteboard.h"
#include "platform/permissions/X11PermissionProvider.h"
#include "platform/workspace/X11RunningApplications.h"
#include "platform/workspace/XdgDesktopOpener.h"
#include "platform/workspace/XdgWorkspace.h"
#include "services/AppleScriptRunner.h"
#include "services/KeyStrokePoster.h"
#include "services/PelloraAnalytics.h"
#include "services/PelloraNetworkActivityMonitor.h"
#include "settings/ContentView.h"
#include "settings/SettingsEnvironment.h"
#include "storage/ClipboardHistoryStore.h"
#include "viewmodel/PermissionClosures.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

namespace pellora {

namespace {

[[noreturn]] void endTestRun(const QString &message)
{
    QTextStream(stderr) << "Pellora: the test run cannot start: " << message << Qt::endl;
    std::exit(EXIT_FAILURE);
}

} // namespace

struct PelloraApp::Objects {
    SystemClock clock;
    QtScheduler scheduler;
    PosixFileSystem fileSystem;
    std::unique_ptr<ToolkitClipboard> toolkitClipboard;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<JsonFileDefaultsStore> defaults;
    XdgWorkspace workspace;
    X11RunningApplications runningApplications;
    XdgDesktopOpener desktopOpener;
    std::unique_ptr<LoginItem> loginItem;
    AtSpiAccessibilityAnnouncer announcer;
    std::unique_ptr<QtNetworkAnalyticsTransport> testAnalyticsTransport;
    std::unique_ptr<HttpAnalyticsClient> testAnalyticsClient;
    std::unique_ptr<PelloraAnalytics> testAnalytics;
    PelloraAnalytics *analytics = nullptr;
    X11PermissionProvider permissions;
    X11Keyboard keyboard;
    std::unique_ptr<KeyStrokePoster> keyStrokePoster;
    bool pastesWithShift = false;
    std::unique_ptr<PrivateCloudSyncCoordinator> syncCoordinator;
    std::unique_ptr<ViewModel> viewModel;
    std::unique_ptr<AppleScriptRunner> scriptRunner;
    std::unique_ptr<X11HotKeyCenter> hotKeyCenter;
    std::unique_ptr<ClipboardMenuController> menuController;
    std::unique_ptr<InterimCaptureHandler> captureHandler;
    std::unique_ptr<SingleInstance> singleInstance;
    std::unique_ptr<AppDelegate> appDelegate;
    // The settings window, made when first asked for and gone when closed.
    std::unique_ptr<SettingsEnvironment> settingsEnvironment;
    QPointer<ContentView> settingsWindow;
};

PelloraApp::PelloraApp(RunModes modes)
    : m_modes(std::move(modes))
    , m_objects(std::make_unique<Objects>())
{
    Objects &o = *m_objects;
    const bool testRun = m_modes.isTestRun;

    // The pasteboard: the desktop's clipboard in a normal run only. A test run never reads or
    // writes the user's clipboard.
    if (testRun) {
        o.pasteboard = std::make_unique<InMemoryPasteboard>(
            m_modes.isInterfaceTestRun ? QStringLiteral("Pellora.UITests.") + m_modes.testSuiteName
                                       : QString());
    } else {
        auto x11 = std::make_unique<X11Pasteboard>();
        o.toolkitClipboard = std::make_unique<ToolkitClipboard>();
        x11->setLocalClipboard(o.toolkitClipboard->localClipboard());
        o.pasteboard = std::move(x11);
    }

    std::unique_ptr<ClipboardHistoryStore> testStore;
    if (testRun) {
        // A made-up suite lives in the made-up history folder, so nothing stays behind.
        const QString suiteFolder = m_modes.generatedTestSuiteName && m_modes.generatedTestHistoryFolder
            ? m_modes.testHistoryFolder
            : JsonFileDefaultsStore::defaultFolder();
        try {
            testStore = std::make_unique<ClipboardHistoryStore>(
                QUrl::fromLocalFile(m_modes.testHistoryFolder), o.fileSystem, o.clock);
        } catch (const std::exception &error) {
            endTestRun(QString::fromUtf8(error.what()));
        }
        o.defaults = JsonFileDefaultsStore::open(o.fileSystem, m_modes.testSuiteName, suiteFolder);
        if (!o.defaults)
            endTestRun(QStringLiteral("the defaults suite \"%1\" cannot be opened.")
                           .arg(m_modes.testSuiteName));
        if (m_modes.isInterfaceTestRun) {
            if (QApplication::arguments().contains(RunModes::accessibilityModeArgument))
                o.defaults->setValue(QStringLiteral("settings.accessibilityModeEnabled"),
                                    DefaultsValue::boolean(true));
            if (!m_modes.isOnboardingScenario())
                o.defaults->setValue(QStringLiteral("onboarding.hasCompleted"),
                                    DefaultsValue::boolean(true));
        }
        o.loginItem = std::make_unique<InMemoryLoginItem>();
        // Analytics is told that this is a test run: it never configures itself.
        o.testAnalyticsTransport = std::make_unique<QtNetworkAnalyticsTransport>();
        o.testAnalyticsClient = std::make_unique<HttpAnalyticsClient>(*o.testAnalyticsTransport);
        o.testAnalytics = std::make_unique<PelloraAnalytics>(
            *o.testAnalyticsClient, nullptr, false, [] { return std::optional<QString>(); },
            PelloraNetworkActivityMonitor::shared());
        o.analytics = o.testAnalytics.get();
    } else {
        o.defaults = JsonFileDefaultsStore::open(o.fileSystem,
                                                 JsonFileDefaultsStore::standardSuiteName);
        o.loginItem = std::make_unique<XdgAutostartLoginItem>(
            o.fileSystem, QApplication::applicationFilePath());
        o.analytics = &PelloraAnalytics::shared();
    }

    // Before anything can send: a test run never sends analytics.
    PelloraAnalytics::setTestRun(m_modes.isTestRun);
    o.keyStrokePoster = std::make_unique<KeyStrokePoster>(o.keyboard, o.keyboard, o.permissions,
                                                          o.scheduler);
    o.syncCoordinator = std::make_unique<PrivateCloudSyncCoordinator>();

    PermissionClosures closures;
    if (testRun) {
        const bool answer = m_modes.testPermissionAnswer();
        PelloraPermissionSnapshot snapshot;
        snapshot.accessibilityTrusted = answer;
        snapshot.canPostKeyboardEvents = answer;
        snapshot.secureInputEnabled = false;
        closures.snapshot = [snapshot] { return snapshot; };
        closures.request = [] {};
        closures.requestPostEventAccess = [answer] { return answer; };
    } else {
        closures = defaultPermissionClosures(o.permissions);
    }

    o.viewModel = std::make_unique<ViewModel>(
        std::move(testStore), *o.defaults, *o.pasteboard, !testRun, *o.syncCoordinator,
        closures.snapshot, closures.request, closures.requestPostEventAccess,
        std::make_unique<VisionClipboardImageAnalyzer>(),
        ViewModelEnvironment{o.clock, o.scheduler, o.fileSystem, *o.analytics, o.announcer,
                             o.workspace, o.runningApplications, o.desktopOpener,
                             *o.loginItem});

    if (m_modes.isInterfaceTestRun && !m_modes.isOnboardingScenario()
        && o.viewModel->historyStore()) {
        ClipboardHistoryStore &store = *o.viewModel->historyStore();
        startUITestScenario(m_modes.scenario, store, m_modes.testHistoryFolder, o.clock);
        QList<ClipboardItem> seeded;
        try {
            seeded = store.listClips();
        } catch (const std::exception &) {
            // An empty history is shown.
        }
        o.viewModel->setClips(seeded);
        o.viewModel->refreshVisibleClips();
    }

    // The paste chord follows the destination: terminals paste with Ctrl+Shift+V.
    KeyStrokePoster &poster = *o.keyStrokePoster;
    bool &withShift = o.pastesWithShift;
    o.scriptRunner = std::make_unique<AppleScriptRunner>(
        [&poster] { return poster.isPasteAccessGranted(); },
        [&poster, &withShift](AppleScriptRunner::ClipboardWrite write,
                              AppleScriptRunner::Completion done) {
            poster.postPasteKeystroke(withShift ? EventFlag::command | EventFlag::shift
                                                : EventFlags(EventFlag::command),
                                      std::move(write), std::move(done));
            withShift = false;
        },
        [&poster](int deleteCount, int leftArrowCount, AppleScriptRunner::ClipboardWrite write,
                  AppleScriptRunner::Completion done) {
            poster.postSnippetReplacement(deleteCount, leftArrowCount, std::move(write),
                                          std::move(done));
        },
        [&poster](AppleScriptRunner::ClipboardWrite write, AppleScriptRunner::Completion done) {
            poster.writeClipboard(std::move(write), std::move(done));
        });

    const bool registersHotKeys = !testRun;
    if (registersHotKeys)
        o.hotKeyCenter = std::make_unique<X11HotKeyCenter>();
    ClipboardMenuController::Services services{
        o.clock,         o.scheduler, o.runningApplications,
        o.announcer,     o.analytics, o.hotKeyCenter.get(),
        [&withShift](bool shift) { withShift = shift; },
        [] { QApplication::quit(); }};
    services.openSettings = [&o] {
        if (!o.settingsWindow) {
            o.settingsEnvironment.reset(
                new SettingsEnvironment{*o.viewModel, *o.scriptRunner, *o.analytics});
            o.settingsWindow = new ContentView(*o.settingsEnvironment);
            o.settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        }
        o.settingsWindow->show();
        o.settingsWindow->raise();
        o.settingsWindow->activateWindow();
    };
    o.menuController = std::make_unique<ClipboardMenuController>(
        *o.viewModel, *o.scriptRunner, std::move(services), registersHotKeys,
        !m_modes.isHostedUnitTestRun());

    if (m_modes.isInterfaceTestRun) {
        // The harness's launch action: the picker opened 0.3 s after start when asked for.
        ClipboardMenuController *controller = o.menuController.get();
        ViewModel *viewModel = o.viewModel.get();
        o.scheduler.schedule(0.3, [controller, viewModel] {
            if (QApplication::arguments().contains(RunModes::openPickerArgument)) {
                viewModel->beginPickerSession(true);
                controller->showPicker();
            }
        });
    }
}

PelloraApp::~PelloraApp()
{
    // The controller's windows and the capture worker go before the view model they show.
    delete m_objects->settingsWindow;
    m_objects->appDelegate.reset();
    m_objects->captureHandler.reset();
    m_objects->menuController.reset();
}

bool PelloraApp::finishLaunching()
{
    Objects &o = *m_objects;
    ClipboardMenuController *controller = o.menuController.get();
    o.singleInstance = std::make_unique<SingleInstance>(
        [controller] { controller->showFromAnotherInstance(); });
    SingleInstance *singleInstance = o.singleInstance.get();
    o.appDelegate = std::make_unique<AppDelegate>(
        m_modes, *o.pasteboard, o.scheduler, *o.defaults, o.analytics, [singleInstance] {
            switch (singleInstance->claim()) {
            case SingleInstance::Outcome::anotherInstanceActivated:
                return false;
            case SingleInstance::Outcome::busUnavailable:
                QTextStream(stderr) << "Pellora: the session bus is not available; another "
                                       "copy of Pellora cannot be detected."
                                    << Qt::endl;
                return true;
            case SingleInstance::Outcome::firstInstance:
                return true;
            }
            return true;
        });
    if (!m_modes.isTestRun) {
        o.captureHandler = std::make_unique<InterimCaptureHandler>(
            *o.viewModel, *o.pasteboard, o.runningApplications, o.clock);
        QObject::connect(o.appDelegate.get(), &AppDelegate::pasteboardDidChange,
                         o.captureHandler.get(), &InterimCaptureHandler::handlePasteboardChange);
        QObject::connect(o.captureHandler.get(), &InterimCaptureHandler::clipStored,
                         controller, &ClipboardMenuController::playCopyFeedback);
    }
    if (!o.appDelegate->applicationDidFinishLaunching())
        return false;
    if (!m_modes.isTestRun && o.viewModel->isOnboardingPresented())
        askFirstRunChoice(*o.viewModel);
    // A problem found at start-up (an unreadable history, a damaged manifest moved aside)
    // is shown, and the application goes on.
    if (const std::optional<QString> &error = o.viewModel->persistenceError()) {
        QTextStream(stderr) << "Pellora: " << *error << Qt::endl;
        if (QSystemTrayIcon *tray = controller->statusItem();
            tray && QSystemTrayIcon::isSystemTrayAvailable())
            tray->showMessage(QStringLiteral("Pellora"), *error, QSystemTrayIcon::Warning);
    }
    return true;
}

void PelloraApp::terminate()
{
    if (m_objects->appDelegate)
        m_objects->appDelegate->applicationWillTerminate();
    if (m_modes.isTestRun && m_modes.generatedTestHistoryFolder)
        QDir(m_modes.testHistoryFolder).removeRecursively();
}

} // namespace pellora
