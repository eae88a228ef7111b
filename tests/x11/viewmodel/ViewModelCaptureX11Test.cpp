// Capture on a real X server: copies of another process (xclip) reach the history, a copy
// made while a password manager's window is in front does not, the view model's own write
// never comes back as a new item, and a copy whose owner exits right after answering is kept.
// Long file lists take about what their bytes take on disk, come back whole, and a copy made
// after one follows it. Copies made a few milliseconds apart are each kept once, in the order
// the X server made them, a copy of an earlier text included.
#include "app/AppDelegate.h"
#include "backup/PrivateCloudSyncCoordinator.h"
#include "platform/accessibility/RecordingAccessibilityAnnouncer.h"
#include "platform/analytics/RecordingAnalyticsClient.h"
#include "platform/clock/Clock.h"
#include "platform/clock/Scheduler.h"
#include "platform/defaults/InMemoryDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "platform/json/Json.h"
#include "platform/loginitem/InMemoryLoginItem.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/pasteboard/X11Pasteboard.h"
#include "platform/workspace/InMemoryWorkspace.h"
#include "platform/workspace/RecordingDesktopOpener.h"
#include "platform/workspace/X11RunningApplications.h"
#include "services/PelloraAnalytics.h"
#include "services/PelloraNetworkActivityMonitor.h"
#include "support/ClipboardOwnerWatch.h"
#include "support/EventLoop.h"
#include "support/Processes.h"
#include "viewmodel/ControlledImageAnalyzer.h"
#include "viewmodel/ViewModel.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace pellora {
namespace {

using test::ClipboardOwnerWatch;

class ViewModelCaptureX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(pasteboard.isAvailable());
        ASSERT_TRUE(applications.isConnected());
        defaults.setBool(QStringLiteral("onboarding.hasCompleted"), true);
        analytics.configureAnalytics(true);
        auto store = std::make_unique<ClipboardHistoryStore>(
            QUrl::fromLocalFile(folder.filePath(QStringLiteral("History"))), fileSystem, clock);
        viewModel = std::make_unique<ViewModel>(
            std::move(store), defaults, pasteboard, false, syncCoordinator,
            [] {
                return PelloraPermissionSnapshot{true, true, false};
            },
            [] {}, [] { return true; }, std::make_unique<viewmodeltest::ControlledImageAnalyzer>(),
            ViewModelEnvironment{clock, scheduler, fileSystem, analytics, announcer, workspace,
                                 applications, desktopOpener, loginItem});
    }

    void TearDown() override
    {
        delegate.reset();
        viewModel.reset();
        for (QProcess *process : {&xclip, &window})
            test::stopProcess(*process);
        for (const std::unique_ptr<QProcess> &process : owners)
            test::stopProcess(*process);
        // stress-ng ends its workers when it is asked to end, not when it is killed.
        load.terminate();
        if (!load.waitForFinished(10000))
            test::stopProcess(load);
    }

    // Another process copies the text (xclip keeps owning it); the view model is told of the
    // change, as the application's poll tells it, and its capture ends.
    void copyElsewhere(const QByteArray &text)
    {
        offerElsewhere(text, {}, [&] { return clipboardText() == text; });
        notify();
    }

    // Another process (xclip) owns the clipboard with the bytes as the MIME type (its default
    // when empty), once copied() says the copy is there.
    void offerElsewhere(const QByteArray &bytes, const QString &mimeType,
                        const std::function<bool()> &copied)
    {
        test::stopProcess(xclip);
        const std::int64_t before = pasteboard.changeCount();
        QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                              QStringLiteral("-quiet")};
        if (!mimeType.isEmpty())
            arguments << QStringLiteral("-t") << mimeType;
        xclip.start(QStringLiteral("xclip"), arguments);
        ASSERT_TRUE(xclip.waitForStarted(5000));
        xclip.write(bytes);
        xclip.closeWriteChannel();
        // The count may have seen an earlier copy only after `before` was read: wait for the
        // new copy itself.
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return pasteboard.changeCount() > before && copied(); }, 30));
    }

    QByteArray clipboardText() const { return firstItemData(PasteboardType::string); }

    QByteArray firstItemData(const QString &type) const
    {
        const std::optional<QList<PasteboardItem>> items = pasteboard.items();
        if (!items || items->isEmpty())
            return {};
        return items->first().data(type).value_or(QByteArray());
    }

    void notify()
    {
        viewModel->handlePasteboardChange();
        viewModel->waitForCapture();
    }

    QStringList titles() const
    {
        QStringList result;
        for (const ClipboardItem &clip : viewModel->clips())
            result.append(clip.title());
        return result;
    }

    // A window of another application (its window class only, no desktop entry) in front:
    // the source of the copies made meanwhile, known by `name`.
    void bringWindowToFront(const QString &windowClass, const QString &name)
    {
        window.start(QStringLiteral(PELLORA_WORKSPACE_FIXTURE_WINDOW),
                     {windowClass.toLower(), windowClass});
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                const std::optional<RunningApplication> front = applications.frontmostApplication();
                return front && front->isNamedBy(name);
            },
            10))
            << windowClass.toStdString() << "'s window never came to the front";
    }

    // The application's poll and change listener tell the view model of each change, as in
    // the running application: every change starts a capture of its own, which cancels the
    // one in progress.
    void watchAsTheApplicationDoes()
    {
        delegate = std::make_unique<AppDelegate>(RunModes{}, pasteboard, scheduler, defaults,
                                                 nullptr, AppDelegate::SingleInstanceCheck());
        QObject::connect(delegate.get(), &AppDelegate::pasteboardDidChange, viewModel.get(),
                         &ViewModel::handlePasteboardChange);
        QObject::connect(viewModel.get(), &ViewModel::didStoreClip, viewModel.get(),
                         [this](const ClipboardItem &clip) {
                             stored.append(
                                 clip.title() + u" from "_qs +
                                 clip.sourceApplicationBundleIdentifier().value_or(u"nowhere"_qs));
                         });
        ASSERT_TRUE(delegate->applicationDidFinishLaunching());
    }

    QProcess &startOwner(const QString &program, const QStringList &arguments,
                         const QByteArray &input = {})
    {
        owners.push_back(std::make_unique<QProcess>());
        QProcess &owner = *owners.back();
        owner.start(program, arguments);
        EXPECT_TRUE(owner.waitForStarted(5000)) << program.toStdString();
        if (!input.isNull()) {
            owner.write(input);
            owner.closeWriteChannel();
        }
        return owner;
    }

    // xclip offering the text for one paste only: it exits once it has served it.
    QProcess &xclipForOnePaste(const QByteArray &text)
    {
        return startOwner(u"xclip"_qs,
                          {u"-selection"_qs, u"clipboard"_qs, u"-quiet"_qs, u"-loops"_qs, u"1"_qs},
                          text);
    }

    QProcess &ownerOfTheTest(const QStringList &arguments)
    {
        return startOwner(QStringLiteral(PELLORA_CLIPBOARD_OWNER), arguments);
    }

    // An owner that ends on its own once our capture has asked it what it had to answer: the
    // capture has started by then, and this returns once it has ended.
    void captureOnceItExits(QProcess &owner, const QString &what)
    {
        EXPECT_TRUE(
            test::processEventsUntil([&] { return owner.state() == QProcess::NotRunning; }, 15))
            << what.toStdString() << " never exited";
        viewModel->waitForCapture();
    }

    // Copies whose owners leave at once, `rounds` times over, each kind after the other: xclip
    // for one paste, an owner that answers once and exits, one that exits between the list of
    // its formats and the text (which nobody can read), and a copy replacing one whose owner
    // has been asked for its text and answers once replaced. Every copy that could be read is
    // stored, in order, with the application in front as its source; nothing else is, and no
    // error is shown.
    void copiesWhoseOwnersLeave(int rounds)
    {
        bringWindowToFront(u"Mousepad"_qs, u"mousepad"_qs);
        const QString source = applications.frontmostApplication()->bundleIdentifier;
        viewModel->setMaximumStoredClips(4 * rounds);
        watchAsTheApplicationDoes();
        QStringList expected;
        for (int round = 0; round < rounds; ++round) {
            const QString number = QString::number(round);
            captureOnceItExits(xclipForOnePaste("xclip " + number.toUtf8()), u"xclip"_qs);
            expected.append(u"xclip "_qs + number + u" from "_qs + source);

            captureOnceItExits(ownerOfTheTest({u"once"_qs, u"once "_qs + number}), u"once"_qs);
            expected.append(u"once "_qs + number + u" from "_qs + source);

            captureOnceItExits(ownerOfTheTest({u"targets-only"_qs, u"unreadable "_qs + number}),
                               u"targets-only"_qs);

            QProcess &held = ownerOfTheTest({u"hold"_qs, u"held "_qs + number});
            QByteArray said;
            EXPECT_TRUE(test::processEventsUntil(
                [&] {
                    said += held.readAllStandardOutput();
                    return said.contains("asked UTF8_STRING");
                },
                15))
                << "the held copy was never read";
            // Replaced once its owner has the request: the owner still answers it.
            ClipboardOwnerWatch watch;
            QProcess &replacing = xclipForOnePaste("replacing " + number.toUtf8());
            EXPECT_TRUE(watch.waitForNextOwner()) << "the replacing copy was never made";
            held.write("answer\n");
            captureOnceItExits(replacing, u"xclip"_qs);
            expected.append(u"held "_qs + number + u" from "_qs + source);
            expected.append(u"replacing "_qs + number + u" from "_qs + source);
            test::stopProcess(held);

            ASSERT_FALSE(viewModel->persistenceError())
                << viewModel->persistenceError()->toStdString();
        }
        EXPECT_EQ(stored.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        QStringList newestFirst;
        for (const QString &copy : std::as_const(expected))
            newestFirst.prepend(copy.section(u" from "_qs, 0, 0));
        EXPECT_EQ(titles().join(u'\n').toStdString(), newestFirst.join(u'\n').toStdString());
    }

    // xclip with its text written and its input still open: it takes the clipboard once the
    // input is closed, so the test chooses the moment of the copy.
    QProcess &xclipReadyToCopy(const QByteArray &text, bool forOnePasteOnly)
    {
        QStringList arguments{u"-selection"_qs, u"clipboard"_qs, u"-quiet"_qs};
        if (forOnePasteOnly)
            arguments << u"-loops"_qs << u"1"_qs;
        QProcess &owner = startOwner(u"xclip"_qs, arguments);
        owner.write(text);
        EXPECT_TRUE(owner.waitForBytesWritten(5000));
        return owner;
    }

    // Pairs of copies, the second 0 to 50 ms after the first has taken the clipboard, from
    // owners that stay (xclip) and owners for one paste (xclip -loops 1), by turns; every
    // fifth pair's second copy is a text copied before all of them. The second copy of each
    // pair holds the clipboard, so it is read: the history shows it first, dated after every
    // copy before it. A first copy may be missing only if it was replaced before it could be
    // read: one whose owner for one paste had left before the second copy came was read, and
    // is kept. In the end the history holds each text once, in the order the server made the
    // copies, with dates in that order.
    // The text has come to the top of the history, dated after the copies registered before.
    bool registered(const QString &text)
    {
        return test::processEventsUntil(
            [&] {
                const QList<ClipboardItem> clips = viewModel->clips();
                if (clips.isEmpty() || clips.first().title() != text ||
                    (latestRegistered && clips.first().lastCopiedAt() <= *latestRegistered))
                    return false;
                latestRegistered = clips.first().lastCopiedAt();
                return true;
            },
            15);
    }

    // The history holds each text at most once, in the order the server made the copies
    // (`serverOrder`), dated in that order and each when it was copied, the copies known to be
    // read among them; no error is shown.
    void expectKeptOnceInTheServersOrder(const QStringList &serverOrder,
                                         const QStringList &readCopies, const QString &recopied)
    {
        const QList<ClipboardItem> clips = viewModel->clips();
        QStringList kept;
        for (const ClipboardItem &clip : clips)
            kept.prepend(clip.title());
        for (qsizetype index = 1; index < kept.size(); ++index) {
            EXPECT_GT(serverOrder.indexOf(kept[index]), serverOrder.indexOf(kept[index - 1]))
                << "\"" << kept[index].toStdString() << "\" is kept after \""
                << kept[index - 1].toStdString() << "\": out of order or twice";
        }
        for (const QString &text : readCopies)
            EXPECT_TRUE(kept.contains(text)) << text.toStdString() << " was read but not kept";
        for (qsizetype index = 1; index < clips.size(); ++index) {
            EXPECT_LT(clips[index].lastCopiedAt(), clips[index - 1].lastCopiedAt())
                << clips[index].title().toStdString();
        }
        for (const ClipboardItem &clip : clips) {
            if (clip.title() != recopied) {
                EXPECT_EQ(clip.createdAt(), clip.lastCopiedAt()) << clip.title().toStdString();
            }
        }
        EXPECT_FALSE(viewModel->persistenceError());
    }

    // The number of kept texts that end so.
    qsizetype keptEndingWith(const QString &end) const
    {
        const QStringList kept = titles();
        return std::count_if(kept.cbegin(), kept.cend(),
                             [&](const QString &title) { return title.endsWith(end); });
    }

    // A copy the test makes before the others, once the view model watches: the copies after it
    // are each told to the view model after it.
    void copyBeforeTheOthers(ClipboardOwnerWatch &watch, const QString &text)
    {
        QProcess &before = xclipReadyToCopy(text.toUtf8(), false);
        before.closeWriteChannel();
        ASSERT_TRUE(watch.waitForNextOwner());
        ASSERT_TRUE(registered(text));
    }

    void copyPairs(int pairs)
    {
        ClipboardOwnerWatch watch;
        ASSERT_TRUE(watch.isWatching());
        viewModel->setMaximumStoredClips(2 * pairs + 10);
        watchAsTheApplicationDoes();

        const QString earlier = u"a text copied before the pairs"_qs;
        copyBeforeTheOthers(watch, earlier);

        QStringList serverOrder{earlier};
        QStringList readFirstCopies;
        for (int pair = 0; pair < pairs; ++pair) {
            const int kind = pair % 5;
            const bool firstForOnePaste = kind == 1 || kind == 3 || kind == 4;
            const bool secondForOnePaste = kind == 2 || kind == 3;
            // Each kind of pair in turn at each gap, most of them a few milliseconds.
            constexpr int gaps[] = {0, 1, 2, 3, 5, 8, 13, 21, 34, 50};
            const int gapMilliseconds = gaps[pair / 5 % std::size(gaps)];
            const QString number = QString::number(pair);
            const QString firstText = u"pair "_qs + number + u" first"_qs;
            const QString secondText = kind == 4 ? earlier : u"pair "_qs + number + u" second"_qs;
            const std::string pairName = "pair " + std::to_string(pair) + " (" +
                                         std::to_string(gapMilliseconds) + " ms apart)";

            QProcess &first = xclipReadyToCopy(firstText.toUtf8(), firstForOnePaste);
            QProcess &second = xclipReadyToCopy(secondText.toUtf8(), secondForOnePaste);
            first.closeWriteChannel();
            ASSERT_TRUE(watch.waitForNextOwner()) << pairName << ": the first copy was never made";
            QElapsedTimer gap;
            gap.start();
            test::processEventsUntil([&] { return gap.elapsed() >= gapMilliseconds; }, 1);
            // An owner for one paste that has left was asked for its text: it was read.
            if (firstForOnePaste && first.state() == QProcess::NotRunning)
                readFirstCopies.append(firstText);
            second.closeWriteChannel();
            ASSERT_TRUE(watch.waitForNextOwner()) << pairName << ": the second copy was never made";

            serverOrder.removeAll(secondText);
            serverOrder << firstText << secondText;
            // The second copy holds the clipboard: it is read, whether our request reached
            // it in the first copy's stead or in its own turn.
            ASSERT_TRUE(registered(secondText))
                << pairName << ": \"" << secondText.toStdString() << "\" was never registered; "
                << viewModel->persistenceError().value_or(QString()).toStdString();
            test::stopProcess(first);
            // Hundreds of pairs: the pipes of the owners that have ended are closed.
            std::erase_if(owners, [](const std::unique_ptr<QProcess> &process) {
                return process->state() == QProcess::NotRunning;
            });
        }

        expectKeptOnceInTheServersOrder(serverOrder, readFirstCopies, earlier);
        const qsizetype firstKept = keptEndingWith(u" first"_qs);
        std::cout << pairs << " pairs: " << firstKept << " first copies kept, " << pairs - firstKept
                  << " replaced before they were read; " << readFirstCopies.size()
                  << " first copies known to be read, all kept\n";
    }

    // Triples of copies a few milliseconds apart: an owner that stays (xclip), one for one
    // paste (xclip -loops 1), and one that stays and holds the clipboard, so it is read. The
    // copy for one paste may be read in its own turn or by a request meant for the copy before
    // it; either way, once it has left before the third copy came it was read, and is kept
    // between its neighbours even where the third copy replaced it before its own capture
    // began. A copy may be missing only if it was replaced before it could be read.
    void copyTriples(int triples)
    {
        ClipboardOwnerWatch watch;
        ASSERT_TRUE(watch.isWatching());
        viewModel->setMaximumStoredClips(3 * triples + 10);
        watchAsTheApplicationDoes();
        const QString earlier = u"a text copied before the triples"_qs;
        copyBeforeTheOthers(watch, earlier);

        QStringList serverOrder{earlier};
        QStringList readSecondCopies;
        constexpr int gaps[] = {0, 1, 2, 3, 5, 8, 13, 21, 34, 50};
        for (int triple = 0; triple < triples; ++triple) {
            // Every pair of gaps in a hundred triples, most of them a few milliseconds.
            const int firstGap = gaps[triple % std::size(gaps)];
            const int secondGap = gaps[(3 * triple + triple / 10) % std::size(gaps)];
            const QString name = u"triple "_qs + QString::number(triple);
            const std::string tripleName = name.toStdString() + " (" + std::to_string(firstGap) +
                                           " and " + std::to_string(secondGap) + " ms apart)";
            const QStringList texts{name + u" first"_qs, name + u" second"_qs, name + u" third"_qs};
            QProcess &first = xclipReadyToCopy(texts[0].toUtf8(), false);
            QProcess &second = xclipReadyToCopy(texts[1].toUtf8(), true);
            QProcess &third = xclipReadyToCopy(texts[2].toUtf8(), false);
            const auto copyAfter = [&](QProcess &owner, int milliseconds) {
                QElapsedTimer gap;
                gap.start();
                test::processEventsUntil([&] { return gap.elapsed() >= milliseconds; }, 1);
                owner.closeWriteChannel();
                return watch.waitForNextOwner();
            };
            ASSERT_TRUE(copyAfter(first, 0)) << tripleName << ": the first copy was never made";
            ASSERT_TRUE(copyAfter(second, firstGap))
                << tripleName << ": the second copy was never made";
            QElapsedTimer gap;
            gap.start();
            test::processEventsUntil([&] { return gap.elapsed() >= secondGap; }, 1);
            // Only a paste ends xclip for one paste while it holds the clipboard.
            if (second.state() == QProcess::NotRunning)
                readSecondCopies.append(texts[1]);
            ASSERT_TRUE(copyAfter(third, 0)) << tripleName << ": the third copy was never made";
            serverOrder << texts;
            ASSERT_TRUE(registered(texts[2]))
                << tripleName << ": the third copy was never registered; "
                << viewModel->persistenceError().value_or(QString()).toStdString();
            for (QProcess *owner : {&first, &second, &third})
                test::stopProcess(*owner);
            std::erase_if(owners, [](const std::unique_ptr<QProcess> &process) {
                return process->state() == QProcess::NotRunning;
            });
        }
        expectKeptOnceInTheServersOrder(serverOrder, readSecondCopies, earlier);
        std::cout << triples << " triples: " << keptEndingWith(u" first"_qs)
                  << " first copies kept; " << keptEndingWith(u" second"_qs)
                  << " second copies kept, of which " << readSecondCopies.size()
                  << " known to be read before the third copy; " << keptEndingWith(u" third"_qs)
                  << " third copies kept\n";
    }

    // Eight processes keep eight processors busy until the test ends.
    void startLoad()
    {
        const QString stress = QStandardPaths::findExecutable(u"stress-ng"_qs);
        ASSERT_FALSE(stress.isEmpty()) << "stress-ng is not installed (scripts/packages.txt)";
        // The time limit only ends a load that this test, killed, could not end itself.
        load.start(stress, {u"--cpu"_qs, u"8"_qs, u"--timeout"_qs, u"900"_qs, u"--quiet"_qs});
        ASSERT_TRUE(load.waitForStarted(5000));
    }

    QStringList storedClipFolders() const
    {
        return QDir(folder.filePath(QStringLiteral("History/Blobs")))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    SystemClock clock;
    QtScheduler scheduler;
    PosixFileSystem fileSystem;
    InMemoryDefaultsStore defaults;
    X11Pasteboard pasteboard;
    X11RunningApplications applications;
    InMemoryWorkspace workspace;
    RecordingDesktopOpener desktopOpener;
    InMemoryLoginItem loginItem;
    RecordingAccessibilityAnnouncer announcer;
    RecordingAnalyticsClient analyticsClient;
    PelloraNetworkActivityMonitor networkMonitor;
    PelloraAnalytics analytics{analyticsClient, nullptr, true,
                               [] { return std::optional<QString>(QStringLiteral("/none")); },
                               networkMonitor};
    PrivateCloudSyncCoordinator syncCoordinator{
        std::make_shared<UnavailablePrivateCloudSyncTransport>(false)};
    std::unique_ptr<ViewModel> viewModel;
    std::unique_ptr<AppDelegate> delegate;
    QStringList stored;
    // The date of the copy that registered() saw last.
    std::optional<Date> latestRegistered;
    QProcess load;
    QProcess xclip;
    QProcess window;
    std::vector<std::unique_ptr<QProcess>> owners;
};

TEST_F(ViewModelCaptureX11Test, ForeignCopiesAreStoredButNotAPasswordManagersOrOurOwn)
{
    copyElsewhere("first copy");
    ASSERT_EQ(titles(), QStringList{QStringLiteral("first copy")});
    EXPECT_EQ(storedClipFolders().size(), 1);

    // A password manager's window in front.
    bringWindowToFront(u"keepassxc"_qs, u"org.keepassxc.keepassxc"_qs);
    copyElsewhere("hunter2");
    EXPECT_EQ(titles(), QStringList{QStringLiteral("first copy")});
    EXPECT_EQ(storedClipFolders().size(), 1);
    EXPECT_FALSE(viewModel->persistenceError());
    test::stopProcess(window);

    // Our own copy: its change is passed over, and nothing new is stored.
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return !applications.frontmostApplication() ||
                   !applications.frontmostApplication()->isNamedBy(u"keepassxc"_qs);
        },
        10));
    copyElsewhere("second copy");
    ASSERT_EQ(titles(), (QStringList{u"second copy"_qs, u"first copy"_qs}));
    const ClipboardItem older = viewModel->clips().last();
    ASSERT_TRUE(viewModel->copyClip(older, false, false));
    ASSERT_TRUE(viewModel->ignoredPasteboardChangeCount());
    notify();
    EXPECT_FALSE(viewModel->ignoredPasteboardChangeCount());
    EXPECT_EQ(viewModel->clips().size(), 2);
    EXPECT_EQ(storedClipFolders().size(), 2);
}

TEST_F(ViewModelCaptureX11Test, CopiesWhoseOwnersLeaveRightAfterAnsweringAreKept)
{
    copiesWhoseOwnersLeave(50);
}

TEST_F(ViewModelCaptureX11Test, CopiesWhoseOwnersLeaveAreKeptBesideEightBusyProcessors)
{
    startLoad();
    copiesWhoseOwnersLeave(50);
    EXPECT_EQ(load.state(), QProcess::Running) << "the load ended before the copies";
}

// The number of copies a batch makes: `usual`, unless the variable asks for more or fewer (a
// longer run by hand).
int copiesAsked(const char *variable, int usual)
{
    const int asked = qEnvironmentVariableIntValue(variable);
    return asked > 0 ? asked : usual;
}

// PELLORA_COPY_PAIRS sets the number of pairs for a longer run by hand.
int copyPairCount()
{
    return copiesAsked("PELLORA_COPY_PAIRS", 50);
}

TEST_F(ViewModelCaptureX11Test, CopiesMadeMillisecondsApartAreEachKeptOnceInTheServersOrder)
{
    copyPairs(copyPairCount());
}

TEST_F(ViewModelCaptureX11Test, CopiesMadeMillisecondsApartKeepTheirOrderBesideEightBusyProcessors)
{
    startLoad();
    copyPairs(copyPairCount());
    EXPECT_EQ(load.state(), QProcess::Running) << "the load ended before the copies";
}

// PELLORA_COPY_TRIPLES sets the number of triples for a longer run by hand.
int copyTripleCount()
{
    return copiesAsked("PELLORA_COPY_TRIPLES", 30);
}

TEST_F(ViewModelCaptureX11Test, ACopyForOnePasteBetweenTwoIsKeptOnceInTheServersOrderWhenRead)
{
    copyTriples(copyTripleCount());
}

TEST_F(ViewModelCaptureX11Test, ACopyForOnePasteBetweenTwoIsKeptBesideEightBusyProcessors)
{
    startLoad();
    copyTriples(copyTripleCount());
    EXPECT_EQ(load.state(), QProcess::Running) << "the load ended before the copies";
}

// A copy, then one for one paste that takes the clipboard right before our request for the
// first copy's text and answers it in its stead, then a third copy that replaces it before its
// own capture: all three are told to the view model as one. The first was replaced before it
// could be read; the second was read, and is kept once, between the copy before and the third,
// dated when it was made.
TEST_F(ViewModelCaptureX11Test, ACopyReadInItsPredecessorsSteadIsKeptThoughReplacedBeforeItsTurn)
{
    ClipboardOwnerWatch watch;
    ASSERT_TRUE(watch.isWatching());
    watchAsTheApplicationDoes();
    copyBeforeTheOthers(watch, u"before"_qs);

    QProcess &first = xclipReadyToCopy("first", false);
    QProcess &second = xclipReadyToCopy("second", true);
    QProcess &third = xclipReadyToCopy("third", false);
    std::promise<void> asked;
    std::promise<void> secondTook;
    std::atomic<bool> once = false;
    pasteboard.setRequestListener([&](const QString &target) {
        if (target != u"UTF8_STRING"_qs || once.exchange(true))
            return;
        asked.set_value();
        secondTook.get_future().wait();
    });
    first.closeWriteChannel();
    ASSERT_TRUE(watch.waitForNextOwner());
    std::future<void> askedForFirst = asked.get_future();
    ASSERT_TRUE(test::processEventsUntil([&] {
        return askedForFirst.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    })) << "the first copy's text was never asked for";

    // Until the third copy is made, the view model is told nothing: the events wait.
    second.closeWriteChannel();
    const bool secondOwns = watch.waitForNextOwnerWithoutEventLoop();
    secondTook.set_value();
    ASSERT_TRUE(secondOwns) << "the second copy was never made";
    ASSERT_TRUE(second.waitForFinished(15000)) << "the second copy was never read";
    third.closeWriteChannel();
    ASSERT_TRUE(watch.waitForNextOwnerWithoutEventLoop()) << "the third copy was never made";
    pasteboard.setRequestListener({});

    ASSERT_TRUE(registered(u"third"_qs));
    viewModel->waitForCapture();
    EXPECT_EQ(titles().join(u", "_qs).toStdString(), "third, second, before");
    QStringList storedTitles;
    for (const QString &clip : std::as_const(stored))
        storedTitles.append(clip.section(u" from "_qs, 0, 0));
    EXPECT_EQ(storedTitles.join(u", "_qs).toStdString(), "before, second, third");
    expectKeptOnceInTheServersOrder({u"before"_qs, u"first"_qs, u"second"_qs, u"third"_qs},
                                    {u"second"_qs}, {});
}

// What the files under the folder take on disk.
std::int64_t sizeOnDisk(const QString &folder)
{
    std::int64_t bytes = 0;
    QDirIterator files(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        struct stat status;
        if (::lstat(QFile::encodeName(files.next()).constData(), &status) == 0)
            bytes += std::int64_t(status.st_blocks) * 512;
    }
    return bytes;
}

// A file manager's select-all in a large folder: `count` files made in the folder, listed
// CRLF-ended as the URI list format has it (a list is written back only while its files exist).
QByteArray uriList(const QString &folder, int count)
{
    QDir().mkpath(folder);
    QByteArray list;
    for (int index = 0; index < count; ++index) {
        const QString path = folder + u"/IMG_"_qs + QString::number(index) + u".jpg"_qs;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        list += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    }
    return list;
}

// Under the default limits (an item of 8 MB), a list of thousands of files takes about what its
// bytes take on disk (a few blocks, not a file each), is kept, comes back whole when written to
// the clipboard again, and the copy made after it is stored after it.
TEST_F(ViewModelCaptureX11Test, LongFileListsTakeWhatTheirBytesTakeAndComeBackWhole)
{
    for (const int count : {1'700, 10'000, 100'000}) {
        const QString files = folder.filePath(u"Pictures"_qs + QString::number(count));
        const QByteArray list = uriList(files, count);
        const QByteArray first = QUrl::fromLocalFile(files + u"/IMG_0.jpg"_qs).toEncoded();
        offerElsewhere(list, QStringLiteral("text/uri-list"),
                       [&] { return firstItemData(PasteboardType::fileURL) == first; });
        notify();
        ASSERT_FALSE(viewModel->persistenceError()) << viewModel->persistenceError()->toStdString();
        ASSERT_FALSE(viewModel->captureRefusal());
        const ClipboardItem stored = viewModel->clips().first();
        ASSERT_EQ(stored.items().size(), count);

        // The list's names in whole blocks, its search text (as long as the names, so kept in a
        // file of its own beside them) in whole blocks, and the clip's folder itself.
        const auto wholeBlocks = [](std::int64_t size) { return (size + 4095) / 4096 * 4096; };
        const std::int64_t bytes = list.size() - 2 * count; // without the line ends
        const std::int64_t searchBytes = stored.searchIndex().toString().toUtf8().size();
        const QString clipFolder =
            folder.filePath(u"History/Blobs/"_qs + json::uuidString(stored.id()));
        EXPECT_LE(sizeOnDisk(clipFolder), wholeBlocks(bytes) + wholeBlocks(searchBytes) + 4096)
            << count;
        EXPECT_EQ(QDir(clipFolder).entryList(QDir::Files).size(), 2) << count;

        // Written back, the clipboard offers the whole list again.
        test::stopProcess(xclip);
        ASSERT_TRUE(viewModel->copyClip(stored, false, false))
            << viewModel->persistenceError().value_or(QString()).toStdString();
        QProcess reader;
        reader.start(u"xclip"_qs,
                     {u"-selection"_qs, u"clipboard"_qs, u"-o"_qs, u"-t"_qs, u"text/uri-list"_qs});
        QByteArray pasted;
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                pasted += reader.readAllStandardOutput();
                return reader.state() == QProcess::NotRunning;
            },
            60));
        pasted += reader.readAllStandardOutput();
        EXPECT_EQ(pasted.split('\n').size() - (pasted.endsWith('\n') ? 1 : 0), count);
        EXPECT_EQ(QString::fromUtf8(pasted).remove(u'\r').trimmed(),
                  QString::fromUtf8(list).remove(u'\r').trimmed());
        notify();

        const QByteArray after = "copied after " + QByteArray::number(count) + " files";
        copyElsewhere(after);
        EXPECT_EQ(viewModel->clips().first().title(), QString::fromUtf8(after));
        EXPECT_FALSE(viewModel->persistenceError());
    }
}

} // namespace
} // namespace pellora
