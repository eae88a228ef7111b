#include "viewmodel/ViewModelFixture.h"

#include "platform/pasteboard/PasteboardType.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

namespace pellora::viewmodeltest {

namespace {

constexpr std::int64_t largeLimit = 1'000'000'000;

HistoryLimits keepEverything()
{
    return HistoryLimits{.maximumItemCount = 1'000'000,
                         .maximumAge = std::nullopt,
                         .maximumTotalBytes = std::nullopt};
}

ClipboardItem itemOf(const QString &title, Date date, QUuid id, ClipboardItem::Kind kind,
                     ClipboardRepresentation representation)
{
    return ClipboardItem({.id = id,
                          .createdAt = date,
                          .lastCopiedAt = date,
                          .kind = kind,
                          .title = title,
                          .items = {ClipboardPayloadItem({std::move(representation)})}});
}

} // namespace

ClipboardItem textItem(const QString &text, Date date, QUuid id)
{
    return itemOf(text, date, id, ClipboardItem::Kind::text,
                  ClipboardRepresentation(PasteboardType::string, text.toUtf8()));
}

ClipboardItem imageItem(const QString &title, Date date, QUuid id)
{
    return itemOf(title, date, id, ClipboardItem::Kind::image,
                  ClipboardRepresentation(PasteboardType::png, title.toUtf8() + "-png"));
}

ClipboardItem fileItem(const QString &title, const QStringList &paths, Date date, QUuid id)
{
    QList<ClipboardPayloadItem> payload;
    for (const QString &path : paths) {
        payload.append(ClipboardPayloadItem({ClipboardRepresentation(
            PasteboardType::fileURL, QUrl::fromLocalFile(path).toEncoded())}));
    }
    return ClipboardItem({.id = id,
                          .createdAt = date,
                          .lastCopiedAt = date,
                          .kind = ClipboardItem::Kind::file,
                          .title = title,
                          .items = payload});
}

ViewModelTest::ViewModelTest()
    : analytics(analyticsClient, nullptr, true,
                [] { return std::optional<QString>(u"/usr/share/pellora/analytics.json"_qs); },
                networkMonitor)
{
    analytics.configureAnalytics(true);
    analyticsClient.events.clear();
    // Past the first run, unless a test says otherwise.
    defaults.setBool(u"onboarding.hasCompleted"_qs, true);
}

ViewModelTest::~ViewModelTest()
{
    viewModel.reset();
    QThreadPool::globalInstance()->waitForDone();
    deliverPostedEvents();
}

ClipboardHistoryStore &ViewModelTest::openStore()
{
    if (!m_pendingStore) {
        m_pendingStore = std::make_unique<ClipboardHistoryStore>(
            QUrl::fromLocalFile(fileSystem.path(u"History"_qs)), fileSystem, clock);
    }
    return *m_pendingStore;
}

void ViewModelTest::storeItems(const QList<ClipboardItem> &items)
{
    ClipboardHistoryStore &target = viewModel && store ? *store : openStore();
    for (const ClipboardItem &item : items)
        target.record(item, keepEverything(), largeLimit, largeLimit);
}

ViewModel &ViewModelTest::makeModelWith(const QList<ClipboardItem> &oldestFirst)
{
    storeItems(oldestFirst);
    ViewModel &model = makeViewModel();
    takeEvents();
    return model;
}

ViewModel &ViewModelTest::makeViewModel(bool withStore)
{
    viewModel.reset(); // a restart: the next view model opens the same history again
    // Sync work the last view model started (at start-up, or a switch) holds its coordinator
    // until it ends.
    QThreadPool::globalInstance()->waitForDone();
    store = nullptr;
    std::unique_ptr<ClipboardHistoryStore> given;
    if (withStore) {
        openStore();
        given = std::move(m_pendingStore);
    }
    store = given.get();
    std::unique_ptr<ClipboardImageAnalyzing> imageAnalyzer;
    analyzer = nullptr;
    if (analysesImagesForReal) {
        imageAnalyzer = std::make_unique<TesseractClipboardImageAnalyzer>();
    } else {
        auto controlled = std::make_unique<ControlledImageAnalyzer>();
        analyzer = controlled.get();
        imageAnalyzer = std::move(controlled);
    }
    syncCoordinator = std::make_unique<PrivateCloudSyncCoordinator>(
        syncTransport ? syncTransport
                      : std::make_shared<UnavailablePrivateCloudSyncTransport>(syncProvisioned));
    viewModel = std::make_unique<ViewModel>(
        std::move(given), defaults, *environmentPasteboard, startsObservers, *syncCoordinator,
        [this] { return permissions; }, [this] { ++permissionPrompts; },
        [this] {
            ++postEventAccessRequests;
            if (onPostEventAccessRequest)
                onPostEventAccessRequest();
            return postEventAccessAnswer;
        },
        std::move(imageAnalyzer),
        ViewModelEnvironment{clock, clock, fileSystem, analytics, announcer, workspace,
                             runningApplications, desktopOpener, *environmentLoginItem});
    return *viewModel;
}

ViewModel &ViewModelTest::makeViewModelWithoutHistory()
{
    // The default history's data folder is a regular file.
    const QString blocked = fileSystem.path(u"not-a-folder"_qs);
    fileSystem.writeFileAtomically(blocked, "x");
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", blocked.toUtf8());
    makeViewModel(false);
    qputenv("XDG_DATA_HOME", previous);
    return *viewModel;
}

void ViewModelTest::postPaste(const KeyEventPaster::ClipboardWrite &write,
                              const KeyEventPaster::Completion &done)
{
    // As the real paster does: nothing is posted for content that could not be written.
    if (!write()) {
        done(false);
        return;
    }
    if (holdsPastes) {
        heldPastes.push_back(done);
        return;
    }
    if (pasteKeystrokePosted)
        ++pastesPosted;
    done(pasteKeystrokePosted);
}

void ViewModelTest::copyAndCapture(const QList<InMemoryPasteboard::ForeignItem> &items)
{
    pasteboard.copyFromOtherApplication(items);
    viewModel->handlePasteboardChange();
    viewModel->waitForCapture();
}

QByteArray ViewModelTest::fixtureBytes(const QString &relativePath)
{
    QFile file(QStringLiteral(PELLORA_FIXTURES_DIR "/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "no fixture " << relativePath.toStdString();
    return file.readAll();
}

bool ViewModelTest::waitForImageAnalyses()
{
    return test::processEventsUntil(
        [this] { return viewModel->imageAnalysisInProgress().isEmpty(); }, 60.0);
}

ClipboardItem ViewModelTest::clipTitled(const QString &title) const
{
    for (const ClipboardItem &clip : viewModel->clips()) {
        if (clip.title() == title)
            return clip;
    }
    ADD_FAILURE() << "no item " << title.toStdString();
    return viewModel->clips().first();
}

void ViewModelTest::speakInAccessibilityMode()
{
    viewModel->setAccessibilityModeEnabled(true);
    announcer.screenReaderRunning = true;
    takeEvents();
}

std::vector<Event> ViewModelTest::takeEvents()
{
    return std::exchange(analyticsClient.events, {});
}

void ViewModelTest::deliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList titles(const QList<ClipboardItem> &items)
{
    QStringList result;
    for (const ClipboardItem &item : items)
        result.append(item.title());
    return result;
}

} // namespace pellora::viewmodeltest
