#include "app/PelloraApp.h"

#include "app/AppDelegate.h"
#include "app/ClipboardMenuController.h"
#include "app/LaunchNotice.h"
#include "app/LaunchSequence.h"
#include "app/PelloraStatusIconRenderer.h"
#include "app/ProgramEnding.h"
#include "app/ShellHotKeys.h"
#include "app/ShellUpdateHost.h"
#include "app/TerminalPasteChord.h"
#include "app/UITestHarness.h"
#include "app/command/ProgramFiles.h"
#include "app/triggers/DesktopKeyTriggers.h"
#include "automation/PelloraIntentBridge.h"
#include "backup/PrivateCloudSyncCoordinator.h"
#include "model/ClipboardImageAnalysis.h"
#include "picker/PickerStyle.h"
#include "picker/SourceApplicationIcons.h"
#include "picker/WindowForward.h"
#include "platform/accessibility/AtSpiAccessibilityAnnouncer.h"
#include "platform/accessibilitybus/AtSpiAccessibilityBus.h"
#include "platform/analytics/HttpAnalyticsClient.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/hotkeys/X11HotKeyCenter.h"
#include "platform/keyboard/PostedKeyEventLedger.h"
#include "platform/keyboard/X11Keyboard.h"
#include "platform/loginitem/InMemoryLoginItem.h"
#include "platform/loginitem/XdgAutostartLoginItem.h"
#include "platform/network/AnalyticsTransportFromModule.h"
#include "platform/network/UpdateFeedTransportFromModule.h"
#include "platform/pasteboard/InMemoryPasteboard.h"
#include "platform/pasteboard/ToolkitClipboard.h"
#include "platform/pasteboard/X11Pasteboard.h"
#include "platform/permissions/X11PermissionProvider.h"
#include "platform/updater/dialogs/DesktopUrlOpener.h"
#include "platform/updater/dialogs/WidgetUpdateUserDriver.h"
#include "platform/workspace/InstalledApplications.h"
#include "platform/workspace/X11RunningApplications.h"
#include "platform/workspace/XdgDesktopOpener.h"
#include "platform/workspace/XdgWorkspace.h"
#include "services/AppUpdateController.h"
#include "services/KeyEventPaster.h"
#include "services/KeyStrokePoster.h"
#include "services/PelloraAnalytics.h"
#include "services/PelloraNetworkActivityMonitor.h"
#include "settings/ContentView.h"
#include "settings/OnboardingPresenter.h"
#include "settings/SettingsEnvironment.h"
#include "settings/SettingsWindowPresentation.h"
#include "storage/ClipboardHistoryStore.h"
#include "viewmodel/PermissionClosures.h"
#include "viewmodel/ViewModel.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace pellora {

namespace {

[[noreturn]] void endTestRun(const QString &message)
{
    QTextStream(stderr) << "Pellora: the test run cannot start: " << message << Qt::endl;
    std::exit(EXIT_FAILURE);
}

// Settings that another user owns are neither used nor traded for the defaults: on the
// defaults the program would put their history limits on the user's history at once, and the
// first-run guide would ask for a consent it cannot keep. The start ends, saying why.
void refuseSettingsOfAnotherUser(const JsonFileDefaultsStore &settings, bool testRun)
{
    if (!settings.refusal())
        return;
    if (testRun)
        endTestRun(*settings.refusal());
    showRefusalToStart(LaunchNoticeText::settingsOfAnotherUser.arg(*settings.refusal()));
    ProgramEnding::endStart(EXIT_FAILURE);
}

// Keeps where the settings window was when it closed, so the next one opens there.
class WindowOriginKeeper : public QObject {
public:
    WindowOriginKeeper(QWidget *window, std::optional<QPoint> &origin)
        : QObject(window)
        , m_origin(origin)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            m_origin = static_cast<QWidget *>(watched)->pos();
        return false;
    }

private:
    std::optional<QPoint> &m_origin;
};

// From here on the history is saved on a thread of its own: no capture or other change waits
// for the disk. A save that fails there shows as the view model's storage error, which goes
// again once a save succeeds (unless another has been shown since). The store, and
// with it the saving thread, ends before the view model does.
void saveHistoryInBackground(ViewModel &viewModel)
{
    ClipboardHistoryStore *store = viewModel.historyStore();
    if (!store)
        return;
    auto shownProblem = std::make_shared<std::optional<QString>>();
    store->saveInBackground([&viewModel, shownProblem](std::optional<QString> problem) {
        QMetaObject::invokeMethod(
            &viewModel,
            [&viewModel, shownProblem, problem] {
                if (problem) {
                    *shownProblem = problem;
                    viewModel.setStorageError(problem);
                } else if (viewModel.storageError() && viewModel.storageError() == *shownProblem) {
                    viewModel.setStorageError(std::nullopt);
                }
                if (!problem)
                    shownProblem->reset();
            },
            Qt::QueuedConnection);
    });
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
    // Read once for the picker's row icons and the settings' application choosers alike.
    InstalledApplications installedApplications;
    SourceApplicationIcons sourceIcons{installedApplications, workspace};
    X11RunningApplications runningApplications;
    XdgDesktopOpener desktopOpener;
    std::unique_ptr<LoginItem> loginItem;
    AtSpiAccessibilityAnnouncer announcer;
    // Followed from launch, so that the settings show its state as soon as they open.
    AtSpiAccessibilityBus accessibilityBus;
    std::unique_ptr<AnalyticsTransportFromModule> testAnalyticsTransport;
    std::unique_ptr<HttpAnalyticsClient> testAnalyticsClient;
    std::unique_ptr<PelloraAnalytics> testAnalytics;
    PelloraAnalytics *analytics = nullptr;
    X11PermissionProvider permissions;
    PostedKeyEventLedger postedKeyEvents{clock};
    X11Keyboard keyboard;
    std::unique_ptr<KeyStrokePoster> keyStrokePoster;
    std::unique_ptr<PrivateCloudSyncCoordinator> syncCoordinator;
    std::unique_ptr<ViewModel> viewModel;
    std::unique_ptr<KeyEventPaster> scriptRunner;
    std::unique_ptr<X11HotKeyCenter> hotKeyCenter;
    // The global hot keys, grabbed before the program answers anyone (see grabHotKeys).
    std::unique_ptr<ShellHotKeys> shellHotKeys;
    ShellUpdateHost updateHost;
    std::unique_ptr<UpdateFeedTransportFromModule> updateTransport;
    std::unique_ptr<WidgetUpdateUserDriver> updateUserDriver;
    DesktopUrlOpener urlOpener;
    std::unique_ptr<AppUpdateController> updateController;
    std::unique_ptr<ClipboardMenuController> menuController;
    std::unique_ptr<DesktopKeyTriggers> keyTriggers;
    std::unique_ptr<AppDelegate> appDelegate;
    // The order of the start, once it runs; it holds the bus name and the actions served under
    // it for the life of the process.
    LaunchSequence *launch = nullptr;
    // The settings window, made when first asked for and gone when closed.
    std::unique_ptr<SettingsEnvironment> settingsEnvironment;
    QPointer<ContentView> settingsWindow;
    std::optional<QPoint> settingsWindowOrigin;
    // The one onboarding sheet, over the settings window while it is open.
    std::unique_ptr<OnboardingPresenter> onboarding;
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
        const QString suiteFolder =
            m_modes.generatedTestSuiteName && m_modes.generatedTestHistoryFolder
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
        refuseSettingsOfAnotherUser(*o.defaults, testRun);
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
        o.testAnalyticsTransport = std::make_unique<AnalyticsTransportFromModule>();
        o.testAnalyticsClient = std::make_unique<HttpAnalyticsClient>(*o.testAnalyticsTransport);
        o.testAnalytics = std::make_unique<PelloraAnalytics>(
            *o.testAnalyticsClient, nullptr, false, [] { return std::optional<QString>(); },
            PelloraNetworkActivityMonitor::shared());
        o.analytics = o.testAnalytics.get();
    } else {
        o.defaults =
            JsonFileDefaultsStore::open(o.fileSystem, JsonFileDefaultsStore::standardSuiteName);
        refuseSettingsOfAnotherUser(*o.defaults, testRun);
        // Login starts the `pellora` command, as a user would, not the application behind it.
        const QString application = QApplication::applicationFilePath();
        const std::optional<std::string> command =
            ProgramFiles::commandOf(QFile::encodeName(application).toStdString());
        o.loginItem = std::make_unique<XdgAutostartLoginItem>(
            o.fileSystem,
            programToStartAtLogin(command ? QFile::decodeName(command->c_str()) : application,
                                  QStringLiteral(PELLORA_INSTALLED_PROGRAM)));
        o.analytics = &PelloraAnalytics::shared();
    }

    // Before anything can send: a test run never sends analytics.
    PelloraAnalytics::setTestRun(m_modes.isTestRun);
    // A test run never checks for updates: it must not reach the network or show the
    // updater's windows in the middle of a test. The updater's parts are made on first use.
    o.updateController = std::make_unique<AppUpdateController>(
        !testRun, UpdateFeedConfiguration::fromBuild(),
        [&o](UpdaterDelegate &delegate, UpdateUserDriverDelegate &userDriverDelegate) {
            if (!o.updateTransport) {
                o.updateTransport = std::make_unique<UpdateFeedTransportFromModule>();
                o.updateUserDriver = std::make_unique<WidgetUpdateUserDriver>();
            }
            return AppUpdateController::feedUpdaterFactory(
                UpdateFeedConfiguration::fromBuild(), *o.updateTransport, *o.updateUserDriver,
                o.urlOpener)(delegate, userDriverDelegate);
        },
        AppUpdateController::Services{o.updateHost, o.scheduler, *o.analytics,
                                      PelloraNetworkActivityMonitor::shared()});
    o.keyStrokePoster =
        std::make_unique<KeyStrokePoster>(o.keyboard, o.keyboard, o.permissions, o.scheduler);
    // A replacement holds the user's typing until the window has taken the paste, which only
    // the desktop's clipboard can tell.
    if (!testRun) {
        const Pasteboard *pasteboard = o.pasteboard.get();
        o.keyStrokePoster->holdTypingWith(o.keyboard,
                                          [pasteboard] { return pasteboard->deliveries(); });
    }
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
        std::make_unique<TesseractClipboardImageAnalyzer>(),
        ViewModelEnvironment{o.clock, o.scheduler, o.fileSystem, *o.analytics, o.announcer,
                             o.workspace, o.runningApplications, o.desktopOpener, *o.loginItem});
    // Menus, dialogs and file choosers follow the appearance setting as the windows do.
    applyApplicationAppearance(o.viewModel->appearanceMode());
    QObject::connect(o.viewModel.get(), &ViewModel::appearanceModeChanged, o.viewModel.get(),
                     [viewModel = o.viewModel.get()] {
                         applyApplicationAppearance(viewModel->appearanceMode());
                     });
    // Reading the history built and dropped a tree of the whole manifest: hand the freed
    // pages back, or the idle program keeps the size of that tree for good.
    o.viewModel->whenHistoryOpens([] { ::malloc_trim(0); });

    if (m_modes.isInterfaceTestRun && !m_modes.isOnboardingScenario() &&
        o.viewModel->waitForWholeHistory()) {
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
    o.viewModel->whenHistoryOpens(
        [&viewModel = *o.viewModel] { saveHistoryInBackground(viewModel); });

    // The paste chord follows the window typed into: terminals paste with Ctrl+Shift+V, with
    // Shift+Insert from the primary selection, or with no chord known.
    o.scriptRunner = KeyEventPaster::withDefaultPosters(*o.keyStrokePoster);
    o.scriptRunner->setPasteChordSource(
        [&o] { return pasteChordFor(o.runningApplications.frontmostApplication()); });
    o.scriptRunner->setPrimarySelectionOffer(
        [&o] { return o.pasteboard->offerAsPrimarySelection(); });

    PelloraIntentBridge::shared().assign(o.viewModel.get(), o.scriptRunner.get());
}

std::vector<std::function<void()>>
PelloraApp::interfaceSteps(const std::optional<QString> &launchNotice)
{
    return {
        // The windows' icon, drawn at every size they may be shown at, before any window opens.
        [] { QApplication::setWindowIcon(PelloraStatusIconRenderer::applicationIcon()); },
        [this] { makeMenuController(); },
        [this, launchNotice] { finishInterface(launchNotice); },
    };
}

AskWindowManager PelloraApp::askWindowManager()
{
    return [&applications = m_objects->runningApplications](const QWidget &window) {
        applications.activateOwnWindow(window.winId());
    };
}

ContentView *PelloraApp::makeSettingsWindow()
{
    // The settings window's environment, made with the first window; the window itself is made
    // when asked for and deleted when closed.
    Objects &o = *m_objects;
    if (!o.settingsEnvironment) {
        o.settingsEnvironment.reset(
            new SettingsEnvironment{*o.viewModel, *o.scriptRunner, *o.analytics});
        o.settingsEnvironment->clock = &o.clock;
        o.settingsEnvironment->workspace = &o.workspace;
        o.settingsEnvironment->installedApplications = &o.installedApplications;
        o.settingsEnvironment->accessibilityBus = &o.accessibilityBus;
        o.settingsEnvironment->updateController = o.updateController.get();
        o.settingsEnvironment->shortcutRecordingChanged = [&o](bool recording) {
            o.menuController->setPickerShortcutSuspended(recording);
        };
    }
    auto *window = new ContentView(*o.settingsEnvironment);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

void PelloraApp::grabHotKeys()
{
    // An interface-test run registers no global hot key, but its picker window takes the
    // picker's keys as the real picker does.
    if (!registersHotKeys() && !m_modes.isInterfaceTestRun)
        return;
    Objects &o = *m_objects;
    o.hotKeyCenter = std::make_unique<X11HotKeyCenter>();
    if (!registersHotKeys())
        return;
    // Presses are kept until the picker's controller takes them.
    o.shellHotKeys = std::make_unique<ShellHotKeys>(*o.hotKeyCenter);
    ClipboardMenuController::registerGlobalHotKeys(*o.shellHotKeys, *o.viewModel);
}

void PelloraApp::makeMenuController()
{
    Objects &o = *m_objects;
    ClipboardMenuController::Services services{
        o.clock,     o.scheduler,          o.runningApplications, o.announcer,
        o.analytics, o.hotKeyCenter.get(), &o.keyboard,           [] { QApplication::quit(); }};
    services.icons = &o.sourceIcons;
    // The chords a hold-opened picker hands back are typed like a paste's.
    services.keyStrokes = o.keyStrokePoster.get();
    services.keyLayout = &o.keyboard;
    services.shellHotKeys = o.shellHotKeys.get();
    services.openSettings = [this, &o] {
        if (!o.settingsWindow) {
            o.settingsWindow = makeSettingsWindow();
            const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            if (screen)
                o.settingsWindow->move(settingsWindowOrigin(
                    o.settingsWindow->size(), screen->availableGeometry(), o.settingsWindowOrigin));
            new WindowOriginKeeper(o.settingsWindow, o.settingsWindowOrigin);
        }
        // Whatever the user left it as: hidden, minimized or behind another window.
        bringWindowForward(*o.settingsWindow, askWindowManager());
    };
    o.menuController = std::make_unique<ClipboardMenuController>(
        *o.viewModel, *o.scriptRunner, std::move(services), registersHotKeys(),
        !m_modes.isHostedUnitTestRun(), m_modes.isInterfaceTestRun);
}

void PelloraApp::finishInterface(const std::optional<QString> &launchNotice)
{
    Objects &o = *m_objects;
    if (registersHotKeys()) {
        // The modifier gestures and typed keywords; our own posted keys are told apart.
        o.keyboard.setPostedEventLedger(&o.postedKeyEvents);
        ClipboardMenuController *controller = o.menuController.get();
        o.keyTriggers = std::make_unique<DesktopKeyTriggers>(
            *o.viewModel,
            DesktopKeyTriggers::Services{
                o.clock, o.scheduler, o.runningApplications, *o.pasteboard, *o.scriptRunner,
                o.analytics, &o.postedKeyEvents,
                PickerControls{
                    [controller] { return controller->isMenuPresented(); },
                    [controller](bool fromHold) {
                        controller->showPickerOpenedBy(fromHold ? PickerOrigin::hold
                                                                : PickerOrigin::commandDoubleTap);
                    },
                    [controller](bool back) { controller->closePicker(back); },
                    [controller](bool held) { controller->setTriggerModifierHeld(held); }}});
    }

    if (m_modes.isInterfaceTestRun) {
        // The harness's launch actions, 0.3 s after start: the settings window, then the
        // picker, each when asked for.
        ClipboardMenuController *controller = o.menuController.get();
        ViewModel *viewModel = o.viewModel.get();
        controller->setSettingsWindowFactory([this] { return makeSettingsWindow(); });
        o.scheduler.schedule(0.3, [controller, viewModel] {
            const QStringList arguments = QApplication::arguments();
            if (arguments.contains(RunModes::openSettingsArgument))
                controller->openUITestSettingsWindow();
            if (arguments.contains(RunModes::openPickerArgument)) {
                viewModel->beginPickerSession(true);
                controller->openUITestPickerWindow();
            }
        });
    }

    ClipboardMenuController *controller = o.menuController.get();
    QObject::connect(o.viewModel.get(), &ViewModel::didStoreClip, controller,
                     [controller] { controller->playCopyFeedback(); });
    // The onboarding sheet whenever the view model asks for it: at a first run (monitoring
    // stays off until the user chooses) and when the privacy guide is opened.
    o.onboarding = std::make_unique<OnboardingPresenter>(*o.viewModel, *o.analytics, o.announcer,
                                                         [&o] { return o.settingsWindow.data(); });
    o.onboarding->setAskWindowManager(askWindowManager());
    o.onboarding->setAccessibilityBus(&o.accessibilityBus);
    if (!m_modes.isTestRun || m_modes.isInterfaceTestRun)
        o.onboarding->presentIfRequested();
    // A problem found at start-up (an unreadable history, a damaged manifest moved aside,
    // settings that could not be read) is shown, and the application goes on.
    // A hot key another application holds is said too: the picker stays reachable from the
    // tray icon, but the user would otherwise press the shortcut and wonder.
    QStringList problems;
    if (launchNotice)
        problems.append(*launchNotice);
    for (const std::optional<QString> &problem :
         {o.defaults->openingIssue(), o.viewModel->persistenceError(),
          o.viewModel->globalShortcutError(), o.viewModel->queueShortcutError()}) {
        if (problem)
            problems.append(*problem);
    }
    if (!problems.isEmpty())
        showNotice(problems.join(QStringLiteral("\n\n")), controller->statusItem());
    // The newest clips are shown while the rest of the history is read: what that reading
    // finds wrong is said when it ends.
    if (o.viewModel->isOpeningHistory()) {
        o.viewModel->whenHistoryOpens([&o, controller] {
            if (o.viewModel->persistenceError())
                showNotice(*o.viewModel->persistenceError(), controller->statusItem());
        });
    }
}

PelloraApp::~PelloraApp()
{
    endInterface();
}

void PelloraApp::endInterface()
{
    // The controller's windows go before the view model they show.
    if (m_objects->launch)
        m_objects->launch->endServing();
    m_objects->onboarding.reset();
    delete m_objects->settingsWindow;
    m_objects->appDelegate.reset();
    m_objects->keyTriggers.reset();
    m_objects->updateController.reset();
    m_objects->menuController.reset();
}

QString PelloraApp::historyFolder(const RunModes &modes)
{
    if (modes.isTestRun)
        return modes.testHistoryFolder;
    try {
        return ClipboardHistoryStore::defaultRootURL().toLocalFile();
    } catch (const std::exception &) {
        return QString();
    }
}

bool PelloraApp::finishLaunching(LaunchSequence &launch)
{
    Objects &o = *m_objects;
    o.launch = &launch;
    return launch.run(LaunchSequence::Steps{
        // The hot keys are Pellora's before it answers anyone: a script (or a user) told that it
        // has started may press one at once, and it must never be typed into the window in
        // front. The interface that acts on them follows; a press made meanwhile waits for it.
        [this] {
            if (!startDelegate())
                return false;
            grabHotKeys();
            return true;
        },
        interfaceSteps(launch.notice()),
        [&o] {
            if (o.menuController)
                o.menuController->showFromAnotherInstance();
        },
        // The picker's first opening costs what any other does: its window is readied while
        // nothing else waits, a copy being taken included.
        [this, &o] {
            return o.menuController && !m_modes.isTestRun
                       ? o.menuController->pickerPreparation()
                       : std::vector<std::function<void()>>{};
        },
        [&o] { return o.viewModel->isCapturing() || ProgramEnding::isRequested(); },
    });
}

bool PelloraApp::startDelegate()
{
    Objects &o = *m_objects;
    o.appDelegate = std::make_unique<AppDelegate>(m_modes, *o.pasteboard, o.scheduler, *o.defaults,
                                                  o.analytics, AppDelegate::SingleInstanceCheck());
    // Every change the poll sees goes to the view model, which captures it only while its
    // observers run (never in a test run).
    QObject::connect(o.appDelegate.get(), &AppDelegate::pasteboardDidChange, o.viewModel.get(),
                     &ViewModel::pasteboardDidChangeNotification);
    return o.appDelegate->applicationDidFinishLaunching();
}

void PelloraApp::prepareToEnd()
{
    if (m_objects->appDelegate)
        m_objects->appDelegate->applicationWillTerminate();
    endInterface();
    // A key still down from a paste is let go. Only the save follows, and what still refers
    // to the poster never runs again: the process ends after the save.
    m_objects->keyStrokePoster.reset();
}

void PelloraApp::finishSaving()
{
    if (ClipboardHistoryStore *store =
            m_objects->viewModel ? m_objects->viewModel->waitForWholeHistory() : nullptr) {
        store->finishSaving();
    }
    if (m_modes.isTestRun && m_modes.generatedTestHistoryFolder)
        QDir(m_modes.testHistoryFolder).removeRecursively();
}

} // namespace pellora
