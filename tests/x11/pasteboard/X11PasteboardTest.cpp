// The CLIPBOARD selection on a real X server: copies made by other processes (xclip and a
// deliberately misbehaving owner) captured through the X11 pasteboard, and our own writes read
// back by xclip.
#include "platform/pasteboard/X11Pasteboard.h"
#include "model/CaptureFixtures.h"
#include "model/ClipboardCapture.h"
#include "model/ClipboardCaptureError.h"
#include "model/ClipboardCaptureWorker.h"
#include "model/PasteboardWriteBack.h"
#include "platform/clock/ManualClock.h"
#include "platform/pasteboard/PasteboardType.h"
#include "platform/pasteboard/ToolkitClipboard.h"
#include "platform/pasteboard/X11MimeMapping.h"
#include "support/ClipboardOwnerWatch.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <xcb/xcb.h>

// Xlib defines None, Bool and Status as macros: it comes after every other header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pellora {

namespace {

using capturefixtures::policyWithLimit;

X11SelectionLimits quickLimits(std::int64_t maximumBytes = 64LL * 1024 * 1024)
{
    return X11SelectionLimits{.maximumBytes = maximumBytes,
                              .requestTimeoutMilliseconds = 300,
                              .transferTimeoutMilliseconds = 5000};
}

// Per request, per transfer, and for all the reads of one change, in milliseconds.
X11SelectionLimits limitsWithTimeouts(int request, int transfer, int contents)
{
    return X11SelectionLimits{.requestTimeoutMilliseconds = request,
                              .transferTimeoutMilliseconds = transfer,
                              .contentsTimeoutMilliseconds = contents};
}

QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return pngData(image).value();
}

// A fresh server time for Qt: a property of a window of Qt's is changed on another connection,
// and the server stamps its notice with the time it makes the change. Qt takes the time of every
// such notice as the latest it knows, as it does a key's or a click's, once it has handled it.
class QtServerTime : public QAbstractNativeEventFilter {
public:
    explicit QtServerTime(Display *display)
        : m_atom(XInternAtom(display, "PELLORA_TEST_TIME", False))
    {
        m_window.create();
        QCoreApplication::instance()->installNativeEventFilter(this);
        XChangeProperty(display, m_window.winId(), m_atom, XA_STRING, 8, PropModeAppend, nullptr,
                        0);
        XFlush(display);
        m_fresh = test::processEventsUntil([this] { return m_seen; });
    }
    ~QtServerTime() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool isFresh() const { return m_fresh; }

    // Sees the notice on its way into Qt, which handles it right after.
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *notice = static_cast<const xcb_property_notify_event_t *>(message);
        m_seen = m_seen || (notice->window == m_window.winId() && notice->atom == m_atom);
        return false;
    }

private:
    QWindow m_window;
    Atom m_atom;
    bool m_seen = false;
    bool m_fresh = false;
};

class X11PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pasteboard = std::make_unique<X11Pasteboard>(quickLimits());
        ASSERT_TRUE(pasteboard->isAvailable());
        ASSERT_TRUE(folder.isValid());
    }

    struct DisplayClose {
        void operator()(Display *display) const { XCloseDisplay(display); }
    };
    std::unique_ptr<Display, DisplayClose> display;

    void TearDown() override
    {
        for (const std::unique_ptr<QProcess> &process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    QProcess &start(const QString &program, const QStringList &arguments)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess &process = *processes.back();
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(5000)) << program.toStdString();
        return process;
    }

    // Another process takes the clipboard; returns once our count has seen it.
    QProcess &copyElsewhere(const QString &program, const QStringList &arguments,
                            const QByteArray &input = {})
    {
        const std::int64_t before = pasteboard->changeCount();
        QProcess &process = start(program, arguments);
        if (!input.isNull()) {
            process.write(input);
            process.closeWriteChannel();
        }
        // Counted, and the clipboard has an owner: the copy is there.
        EXPECT_TRUE(test::processEventsUntil(
            [&] { return pasteboard->changeCount() > before && clipboardHasAnOwner(); }, 10))
            << "the copy of " << program.toStdString() << " was never seen";
        return process;
    }

    Display *ownConnection()
    {
        if (!display)
            display.reset(XOpenDisplay(nullptr));
        return display.get();
    }

    bool clipboardHasAnOwner()
    {
        Display *x = ownConnection();
        return x && XGetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False)) != None;
    }

    // Copies `text` as one of our own windows does, and returns once the pasteboard has counted
    // the copy. A person copies with a key or a click, and Qt owns the clipboard from that
    // event's time; a bare setText() would take the last time Qt heard of instead, which may be
    // older than the clipboard's last change (the owner of an earlier test or repetition), and
    // the server ignores an ownership older than that. So Qt is given a fresh time first.
    void copyInOurOwnWindow(const QString &text)
    {
        const std::int64_t before = pasteboard->changeCount();
        Display *x = ownConnection();
        ASSERT_TRUE(x);
        const QtServerTime time(x);
        ASSERT_TRUE(time.isFresh()) << "Qt never handled the property change";
        QGuiApplication::clipboard()->setText(text);
        ASSERT_TRUE(test::processEventsUntil([&] { return pasteboard->changeCount() > before; }))
            << "the copy was not counted";
    }

    QProcess &xclipCopy(const QString &target, const QByteArray &bytes)
    {
        return copyElsewhere("xclip", {"-selection", "clipboard", "-quiet", "-t", target}, bytes);
    }

    QProcess &ownerCopy(const QStringList &arguments)
    {
        return copyElsewhere(PELLORA_CLIPBOARD_OWNER, arguments);
    }

    // What xclip reads from the clipboard (or another selection) for one target, while our
    // event loop serves it.
    QByteArray xclipRead(const QString &target, const QString &selection = "clipboard")
    {
        QProcess &process = start("xclip", {"-selection", selection, "-o", "-t", target});
        EXPECT_TRUE(
            test::processEventsUntil([&] { return process.state() == QProcess::NotRunning; }, 10));
        return process.readAllStandardOutput();
    }

    std::optional<ClipboardItem>
    capture(const ClipboardCapturePolicy &policy = policyWithLimit(8 * 1024 * 1024))
    {
        return captureFromPasteboard(*pasteboard, policy, QStringLiteral("Other"), std::nullopt,
                                     std::nullopt, clock);
    }

    std::optional<ClipboardCaptureError> captureError(const ClipboardCapturePolicy &policy)
    {
        try {
            capture(policy);
        } catch (const ClipboardCaptureError &error) {
            return error;
        }
        return std::nullopt;
    }

    // The outcome of a capture run off the main thread, while the main thread serves events.
    static std::optional<ClipboardItem>
    finishedCapture(QFuture<std::optional<ClipboardItem>> future, double timeoutSeconds = 30)
    {
        EXPECT_TRUE(test::processEventsUntil([&] { return future.isFinished(); }, timeoutSeconds))
            << "the capture never ended";
        return future.isFinished() && future.resultCount() > 0 ? future.result() : std::nullopt;
    }

    // Everything the process has printed so far, once it has printed `line`.
    static QByteArray outputOnceItSays(QProcess &process, const QByteArray &line)
    {
        QByteArray output;
        EXPECT_TRUE(test::processEventsUntil([&] {
            output += process.readAllStandardOutput();
            return output.contains(line);
        })) << "never said "
            << line.toStdString();
        return output;
    }

    // Everything the process prints until it falls silent.
    static QByteArray outputUntilSilent(QProcess &process)
    {
        QByteArray output = process.readAllStandardOutput();
        while (process.waitForReadyRead(300))
            output += process.readAllStandardOutput();
        return output;
    }

    static QByteArray bytesOf(const ClipboardItem &item, qsizetype payload, qsizetype index)
    {
        return item.items().at(payload).representations.at(index).loadData();
    }

    std::unique_ptr<X11Pasteboard> pasteboard;
    std::vector<std::unique_ptr<QProcess>> processes;
    QTemporaryDir folder;
    ManualClock clock;
};

TEST_F(X11PasteboardTest, TextCopiedElsewhereIsCaptured)
{
    xclipCopy("UTF8_STRING", QStringLiteral("Grüße aus Köln").toUtf8());
    const std::optional<ClipboardItem> item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::text);
    EXPECT_EQ(item->title(), QStringLiteral("Grüße aus Köln"));
    ASSERT_EQ(item->items().size(), 1);
    EXPECT_EQ(item->items().at(0).representations.at(0).type, PasteboardType::string);
    EXPECT_EQ(bytesOf(*item, 0, 0), QStringLiteral("Grüße aus Köln").toUtf8());
}

TEST_F(X11PasteboardTest, ACopyElsewhereIsToldOnTheListenersThread)
{
    int told = 0;
    pasteboard->setChangeListener([&] { ++told; });
    const std::int64_t before = pasteboard->changeCount();
    QProcess &xclip = start(QStringLiteral("xclip"), {"-i", "-selection", "clipboard"});
    xclip.write("told at once");
    xclip.closeWriteChannel();
    ASSERT_TRUE(test::processEventsUntil([&] { return told > 0; }, 10));
    EXPECT_GT(pasteboard->changeCount(), before) << "the change is counted when it is told";
    pasteboard->setChangeListener({});
}

TEST_F(X11PasteboardTest, HtmlAndPngCopiedElsewhereAreCaptured)
{
    xclipCopy("text/html", "<p>Hello <b>world</b></p>");
    std::optional<ClipboardItem> item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::richText);
    EXPECT_EQ(item->items().at(0).representations.at(0).type, PasteboardType::html);

    const QByteArray png = pngBytes(40, 30);
    xclipCopy("image/png", png);
    item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::image);
    EXPECT_EQ(item->subtitle(), QStringLiteral("40 x 30"));
    EXPECT_EQ(bytesOf(*item, 0, 0), png);

    // An image that does not decode is kept, without a size.
    xclipCopy("image/png", "\x89PNG\r\n\x1a\n but nothing after");
    item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::image);
    EXPECT_FALSE(item->subtitle());
}

TEST_F(X11PasteboardTest, UriListBecomesOneItemPerFile)
{
    xclipCopy("text/uri-list", "file:///srv/share/a%20b.txt\r\n# a comment\r\n"
                               "file:///srv/share/c.txt\r\nfile:///srv/other/d\r\n");
    const std::optional<ClipboardItem> item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::file);
    EXPECT_EQ(item->title(), QStringLiteral("3 files"));
    EXPECT_EQ(item->subtitle(), QStringLiteral("/srv/share"));
    ASSERT_EQ(item->items().size(), 3);
    EXPECT_EQ(bytesOf(*item, 0, 0), QByteArray("file:///srv/share/a%20b.txt"));
    EXPECT_EQ(bytesOf(*item, 2, 0), QByteArray("file:///srv/other/d"));
    EXPECT_EQ(item->items().at(1).representations.at(0).type, PasteboardType::fileURL);
}

TEST_F(X11PasteboardTest, PasswordManagerCopyIsRefusedUnread)
{
    QProcess &owner = ownerCopy({"password", "hunter2"});
    EXPECT_FALSE(capture());

    // The owner reports each content transfer; the only one is the probe's, made after.
    X11ClipboardConnection probe;
    EXPECT_EQ(probe.read("UTF8_STRING").bytes, QByteArray("hunter2"));
    QByteArray output;
    ASSERT_TRUE(test::processEventsUntil([&] {
        output += owner.readAllStandardOutput();
        return output.contains("served");
    }));
    EXPECT_EQ(output, QByteArray("owning\nasked UTF8_STRING\nserved UTF8_STRING\n"));
}

TEST_F(X11PasteboardTest, CopyOverTheSizeLimitGivesAClearErrorAndKeepsNothing)
{
    xclipCopy("UTF8_STRING", QByteArray(3 * 1024 * 1024, 'a'));
    const std::optional<ClipboardCaptureError> error = captureError(policyWithLimit(1024 * 1024));
    ASSERT_TRUE(error);
    // The size is the one the owner declared before the transfer (xclip declares less than
    // it holds); nothing was transferred to learn more.
    EXPECT_EQ(error->errorCase(), ClipboardCaptureError::Case::representationTooLarge);
    EXPECT_EQ(error->type(), PasteboardType::string);
    EXPECT_GT(error->size(), 1024 * 1024);
    EXPECT_EQ(error->limit(), 1024 * 1024);

    // Past the connection's own bound the transfer is not made: the item has nothing to keep.
    // (A fresh copy: xclip serves one reader at a time, and still waits for the first.)
    xclipCopy("UTF8_STRING", QByteArray(3 * 1024 * 1024, 'b'));
    X11Pasteboard bounded(quickLimits(1024 * 1024));
    try {
        captureFromPasteboard(bounded, policyWithLimit(8 * 1024 * 1024), std::nullopt, std::nullopt,
                              std::nullopt, clock);
        ADD_FAILURE() << "an aborted transfer was captured";
    } catch (const ClipboardCaptureError &aborted) {
        EXPECT_EQ(aborted, ClipboardCaptureError::unsupportedPasteboardItem(0));
    }
}

TEST_F(X11PasteboardTest, OwnerThatNeverAnswersCostsOneShortTimeout)
{
    ownerCopy({"silent"});
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(pasteboard->items());
    EXPECT_FALSE(capture());
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST_F(X11PasteboardTest, IncrementalTransferThatLiesAboutItsSizeIsAborted)
{
    // The owner's answers may be slow on a busy machine: only the size is bounded here.
    X11SelectionLimits limits = quickLimits(1024 * 1024);
    limits.requestTimeoutMilliseconds = 5000;
    X11Pasteboard bounded(limits);
    ownerCopy({"incr", "10", QString::number(4 * 1024 * 1024)});
    bounded.synchronize(); // has seen the copy, so the read is of this change
    const std::optional<QList<PasteboardItem>> items = bounded.items();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    EXPECT_FALSE(items->at(0).data(PasteboardType::string));

    // Told the truth, the same owner's transfer arrives whole. The aborted owner may quit on its
    // own and give up the clipboard just as the new one takes it; a read that meets that change
    // gives no capture, and the application's next poll reads the copy again, as this does.
    ownerCopy({"incr", "300000", "300000"});
    std::optional<ClipboardItem> item;
    EXPECT_TRUE(test::processEventsUntil([&] { return (item = capture()).has_value(); }, 10));
    ASSERT_TRUE(item);
    EXPECT_EQ(bytesOf(*item, 0, 0), QByteArray(300000, 'x'));
}

TEST_F(X11PasteboardTest, InvalidAtomsAmongTheTargetsAreIgnored)
{
    ownerCopy({"bad-targets", "still here"});
    const std::optional<ClipboardItem> item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("still here"));
}

TEST_F(X11PasteboardTest, OwnerThatExitsEmptiesTheClipboardButCopiesNothing)
{
    QProcess &owner = xclipCopy("UTF8_STRING", "short-lived");
    const std::int64_t before = pasteboard->changeCount();
    owner.kill();
    owner.waitForFinished(5000);
    ASSERT_TRUE(test::processEventsUntil([&] { return !clipboardHasAnOwner(); }, 5));
    pasteboard->synchronize(); // has seen the owner go
    EXPECT_EQ(pasteboard->changeCount(), before);
    const std::optional<QList<PasteboardItem>> items = pasteboard->items();
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->isEmpty());
    EXPECT_FALSE(capture());

    // The next copy counts once.
    xclipCopy("UTF8_STRING", "next");
    pasteboard->synchronize();
    EXPECT_EQ(pasteboard->changeCount(), before + 1);
}

TEST_F(X11PasteboardTest, OwnWriteIsReadBackByAnotherClientTypeByType)
{
    const QByteArray png = pngBytes(8, 6);
    QFile(folder.filePath("one")).open(QIODevice::WriteOnly);
    QFile(folder.filePath("two")).open(QIODevice::WriteOnly);
    const QByteArray one = QUrl::fromLocalFile(folder.filePath("one")).toEncoded();
    const QByteArray two = QUrl::fromLocalFile(folder.filePath("two")).toEncoded();
    const ClipboardItem item(ClipboardItem::Fields{
        .id = QUuid::createUuid(),
        .title = QStringLiteral("two files"),
        .items = {
            ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::fileURL, one),
                                  ClipboardRepresentation(PasteboardType::string, "Grüße"),
                                  ClipboardRepresentation(PasteboardType::html, "<i>Grüße</i>"),
                                  ClipboardRepresentation(PasteboardType::png, png),
                                  ClipboardRepresentation(PasteboardType::concealed, ""),
                                  ClipboardRepresentation("application/x-pellora-test", "custom")}),
            ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::fileURL, two)})}});
    writeToPasteboard(item, *pasteboard);

    const QList<QByteArray> targets = xclipRead("TARGETS").split('\n');
    for (const char *expected : {"text/uri-list", "UTF8_STRING", "text/html", "image/png",
                                 "x-kde-passwordManagerHint", "application/x-pellora-test"})
        EXPECT_TRUE(targets.contains(expected)) << expected;
    EXPECT_EQ(xclipRead("text/uri-list"), one + "\r\n" + two + "\r\n");
    EXPECT_EQ(xclipRead("x-special/gnome-copied-files"), "copy\n" + one + "\n" + two);
    EXPECT_EQ(xclipRead("UTF8_STRING"), QStringLiteral("Grüße").toUtf8());
    EXPECT_EQ(xclipRead("text/html"), QStringLiteral("<i>Grüße</i>").toUtf8());
    EXPECT_EQ(xclipRead("image/png"), png);
    EXPECT_EQ(xclipRead("x-kde-passwordManagerHint"), QByteArray("secret"));
    EXPECT_EQ(xclipRead("application/x-pellora-test"), QByteArray("custom"));
}

TEST_F(X11PasteboardTest, OurOwnWriteIsOfferedAsThePrimarySelectionWhileTheClipboardHoldsIt)
{
    ASSERT_TRUE(pasteboard->setString(QStringLiteral("make test"), PasteboardType::string));
    ASSERT_TRUE(pasteboard->offerAsPrimarySelection());
    EXPECT_EQ(xclipRead("UTF8_STRING", "primary"), QByteArray("make test"));
    EXPECT_EQ(xclipRead("UTF8_STRING"), QByteArray("make test")) << "the clipboard keeps it";

    // Another program's copy is not ours to offer.
    xclipCopy("UTF8_STRING", "someone else's");
    EXPECT_FALSE(pasteboard->offerAsPrimarySelection());
}

TEST_F(X11PasteboardTest, LargeOwnWriteIsServedIncrementally)
{
    QByteArray large(3 * 1024 * 1024 + 17, 'z');
    large[0] = 'a';
    large[large.size() - 1] = 'b';
    ASSERT_TRUE(pasteboard->setString(QString::fromLatin1(large), PasteboardType::string));
    EXPECT_EQ(xclipRead("UTF8_STRING"), large);

    // Another connection of ours reads it as another client would, incrementally too.
    X11Pasteboard other(quickLimits());
    const std::optional<ClipboardItem> item = captureFromPasteboard(
        other, policyWithLimit(8 * 1024 * 1024), std::nullopt, std::nullopt, std::nullopt, clock);
    ASSERT_TRUE(item);
    EXPECT_EQ(bytesOf(*item, 0, 0), large);
}

TEST_F(X11PasteboardTest, OwnWriteAdvancesTheCountOnceAndIsRecognised)
{
    xclipCopy("UTF8_STRING", "before");
    X11Pasteboard other(quickLimits());
    other.synchronize();
    const std::int64_t seenBefore = other.changeCount();
    const std::int64_t before = pasteboard->changeCount();
    const ClipboardItem item(
        ClipboardItem::Fields{.id = QUuid::createUuid(),
                              .title = QStringLiteral("mine"),
                              .items = {ClipboardPayloadItem(
                                  {ClipboardRepresentation(PasteboardType::string, "mine")})}});
    // Each write is one owner change, for us and for every other client: the contents are
    // replaced, never emptied first.
    EXPECT_EQ(writeToPasteboard(item, *pasteboard), before + 1);
    const std::int64_t written = writePlainTextToPasteboard(item, *pasteboard);
    EXPECT_EQ(written, before + 2);
    // Every owner change the server has made so far, ours included, has now been seen.
    pasteboard->synchronize();
    other.synchronize();
    EXPECT_EQ(pasteboard->changeCount(), written);
    EXPECT_EQ(other.changeCount(), seenBefore + 2);
    // Reading our own contents does not ask our own blocked event loop.
    const std::optional<QList<PasteboardItem>> items = pasteboard->items();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->at(0).string(PasteboardType::string), QStringLiteral("mine"));

    // Another client's copy after it counts exactly once.
    xclipCopy("UTF8_STRING", "after");
    pasteboard->synchronize();
    EXPECT_EQ(pasteboard->changeCount(), written + 1);
    EXPECT_EQ(capture()->title(), QStringLiteral("after"));
}

TEST_F(X11PasteboardTest, SlowOwnerIsWaitedForOffTheMainThread)
{
    // An owner that renders its text only when asked, taking well over half a second.
    X11Pasteboard patient; // the toolkits' 5 s for each request
    ownerCopy({"slow", "1500", "rendered on request"});
    patient.synchronize(); // has seen the copy
    ClipboardCaptureWorker worker(patient, clock);
    QFuture<std::optional<ClipboardItem>> future =
        worker.capture(patient.changeCount(), policyWithLimit(1024 * 1024), QStringLiteral("Other"),
                       std::nullopt, std::nullopt);
    // The main thread is free while the owner takes its time.
    EXPECT_FALSE(future.isFinished());
    const std::optional<ClipboardItem> item = finishedCapture(future);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("rendered on request"));
}

TEST_F(X11PasteboardTest, CopyReplacedOnceItsOwnerWasAskedIsReadAndTheNewCopyAfterIt)
{
    X11Pasteboard patient(limitsWithTimeouts(120000, 120000, 120000));
    QProcess &owner = ownerCopy({"hold", "first"});
    patient.synchronize(); // has seen the copy
    ClipboardCaptureWorker worker(patient, clock);
    QFuture<std::optional<ClipboardItem>> first =
        worker.capture(patient.changeCount(), policyWithLimit(1024 * 1024), std::nullopt,
                       std::nullopt, std::nullopt);
    outputOnceItSays(owner, "asked UTF8_STRING");

    // The next copy takes the clipboard while the owner still holds the first one back. The
    // server passed the request on before, so what the owner answers then is the first copy.
    xclipCopy("UTF8_STRING", "second");
    owner.write("answer\n");
    std::optional<ClipboardItem> item = finishedCapture(first);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("first"));
    patient.synchronize(); // has seen the second copy
    item = finishedCapture(worker.capture(patient.changeCount(), policyWithLimit(1024 * 1024),
                                          std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("second"));
}

// xclip for one paste with its text written and its input still open: it takes the clipboard
// once take() closes its input, on whichever thread calls it.
class XclipReadyToCopy {
public:
    explicit XclipReadyToCopy(const QByteArray &text)
    {
        int pipe[2];
        EXPECT_EQ(pipe2(pipe, O_CLOEXEC), 0);
        EXPECT_EQ(::write(pipe[1], text.constData(), std::size_t(text.size())), text.size());
        m_input = pipe[1];
        m_process.setStandardInputFile(u"/proc/self/fd/"_qs + QString::number(pipe[0]));
        m_process.start(u"xclip"_qs,
                        {u"-selection"_qs, u"clipboard"_qs, u"-quiet"_qs, u"-loops"_qs, u"1"_qs});
        EXPECT_TRUE(m_process.waitForStarted(5000));
        ::close(pipe[0]);
    }
    ~XclipReadyToCopy()
    {
        take();
        test::stopProcess(m_process);
    }
    XclipReadyToCopy(const XclipReadyToCopy &) = delete;
    XclipReadyToCopy &operator=(const XclipReadyToCopy &) = delete;

    void take()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }
    bool hasLeft() const { return m_process.state() == QProcess::NotRunning; }

private:
    QProcess m_process;
    int m_input = -1;
};

// A copy that takes the clipboard between our look at the copy before it and our request for
// that copy's text gets the request in its stead (the server sends it to whoever owns the
// clipboard when it handles it). xclip for one paste answers it and leaves, and nobody can ask
// it again: its answer is its own copy. The copy before gives no capture, as it was replaced
// before it could be read, and the new change is captured with the answer, dated after it,
// also where a third copy replaced it before its own capture began.
TEST_F(X11PasteboardTest, ACopyAskedInItsPredecessorsSteadIsCapturedAsItself)
{
    const QStringList xclip{"xclip", "-selection", "clipboard", "-quiet"};
    const QStringList once{PELLORA_CLIPBOARD_OWNER, "once"};
    const struct {
        QStringList first;
        bool replacedBeforeItsTurn;
        const char *name;
    } firsts[] = {
        {xclip, false, "xclip"},
        {once, false, "an owner for one paste"},
        {xclip, true, "xclip, then a third copy"},
        {once, true, "an owner for one paste, then a third copy"},
    };
    int round = 0;
    for (const auto &first : firsts) {
        SCOPED_TRACE(first.name);
        const QString number = QString::number(++round);
        QStringList arguments = first.first.mid(1);
        if (first.first.first() == u"xclip"_qs)
            copyElsewhere(first.first.first(), arguments, "first " + number.toUtf8());
        else
            copyElsewhere(first.first.first(), arguments << u"first "_qs + number);
        const PasteboardChange before = pasteboard->snapshot().change;
        ASSERT_TRUE(before.madeAt);

        XclipReadyToCopy second("second " + number.toUtf8());
        test::ClipboardOwnerWatch watch;
        ASSERT_TRUE(watch.isWatching());
        std::atomic<bool> taken = false;
        pasteboard->setRequestListener([&](const QString &target) {
            if (target != u"UTF8_STRING"_qs || taken.exchange(true))
                return;
            second.take();
            EXPECT_TRUE(watch.waitForNextOwnerWithoutEventLoop());
        });
        ClipboardCaptureWorker worker(*pasteboard, clock);
        const auto captureOf = [&](std::int64_t change) {
            return finishedCapture(worker.capture(change, policyWithLimit(1024 * 1024),
                                                  std::nullopt, std::nullopt, std::nullopt));
        };
        EXPECT_FALSE(captureOf(before.changeCount));
        pasteboard->setRequestListener({});
        ASSERT_TRUE(taken);
        ASSERT_TRUE(test::processEventsUntil([&] { return second.hasLeft(); }, 10))
            << "xclip was never asked for its text";

        pasteboard->synchronize(); // has seen it leave
        ASSERT_EQ(pasteboard->changeCount(), before.changeCount + 1);
        if (first.replacedBeforeItsTurn)
            xclipCopy("UTF8_STRING", "third " + number.toUtf8());
        const PasteboardChange latest = pasteboard->snapshot().change;
        const std::optional<ClipboardItem> item = captureOf(before.changeCount + 1);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title(), u"second "_qs + number);
        EXPECT_GT(item->createdAt(), *before.madeAt);
        if (!first.replacedBeforeItsTurn)
            continue;
        EXPECT_LT(item->createdAt(), *latest.madeAt);
        const std::optional<ClipboardItem> third = captureOf(latest.changeCount);
        ASSERT_TRUE(third);
        EXPECT_EQ(third->title(), u"third "_qs + number);
        EXPECT_EQ(third->createdAt(), *latest.madeAt);
    }
}

TEST_F(X11PasteboardTest, ChangesJustBeforeTheReadGiveNoCaptureNeverAnError)
{
    for (int copy = 0; copy < 12; ++copy) {
        const std::int64_t before = pasteboard->changeCount();
        const QByteArray text = "copy " + QByteArray::number(copy);
        // Captured at once, without waiting for the change to be counted.
        start("xclip", {"-selection", "clipboard", "-quiet", "-t", "UTF8_STRING"}).write(text);
        processes.back()->closeWriteChannel();
        std::optional<ClipboardItem> item;
        ASSERT_NO_THROW(item = capture()) << copy;
        if (item) {
            EXPECT_TRUE(item->title().startsWith(QStringLiteral("copy"))) << copy;
        }
        ASSERT_TRUE(test::processEventsUntil([&] { return pasteboard->changeCount() > before; }));
    }
}

TEST_F(X11PasteboardTest, OwnerThatExitsDuringAnIncrementalTransferGivesNoCapture)
{
    ownerCopy({"incr-exit", "600000"});
    std::optional<ClipboardItem> item;
    EXPECT_NO_THROW(item = capture());
    EXPECT_FALSE(item);
}

TEST_F(X11PasteboardTest, LateReplyIsNeverTakenForALaterRequest)
{
    X11Pasteboard hurried(limitsWithTimeouts(1000, 5000, 10000));
    QProcess &owner = ownerCopy({"late", "fresh"});
    hurried.synchronize(); // has seen the copy
    const auto captureFrom = [&] {
        return captureFromPasteboard(hurried, policyWithLimit(1024 * 1024), std::nullopt,
                                     std::nullopt, std::nullopt, clock);
    };
    // The first request goes unanswered: nothing to capture.
    EXPECT_FALSE(captureFrom());
    // Asked again, the owner first answers the old request ("stale"), then the new one.
    const std::optional<ClipboardItem> item = captureFrom();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("fresh"));
    EXPECT_TRUE(outputOnceItSays(owner, "served UTF8_STRING\nserved UTF8_STRING").size() > 0);
}

TEST_F(X11PasteboardTest, LimitsBoundTheTransferItself)
{
    // A declared size over the limit: the transfer never starts.
    QProcess &declared = ownerCopy({"incr", "104857600", "104857600"});
    std::optional<ClipboardCaptureError> error = captureError(policyWithLimit(1024 * 1024));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, ClipboardCaptureError::representationTooLarge(PasteboardType::string,
                                                                    104857600, 1024 * 1024, true));
    EXPECT_EQ(error->errorDescription(),
              QStringLiteral("The text takes more than the maximum item size of 1 MB on disk."));
    EXPECT_FALSE(outputUntilSilent(declared).contains("chunk"));

    // A size declared too small: the transfer stops as soon as the bytes pass the limit
    // (1 MiB in 64 KiB chunks), far from the 4 MiB the owner would send.
    QProcess &lying = ownerCopy({"incr", "10", QString::number(4 * 1024 * 1024)});
    error = captureError(policyWithLimit(1024 * 1024));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), ClipboardCaptureError::Case::representationTooLarge);
    EXPECT_GT(error->size(), 1024 * 1024);
    EXPECT_LE(outputUntilSilent(lying).count("chunk"), 17);
}

TEST_F(X11PasteboardTest, OneCaptureHasOneDeadlineForAllItsReads)
{
    X11Pasteboard bounded(limitsWithTimeouts(5000, 5000, 1500));
    // Sixteen further formats that take 0.4 s each, 6.4 s in all.
    ownerCopy({"many-slow", "16", "400", "quick text"});
    bounded.synchronize(); // has seen the copy
    const std::optional<ClipboardItem> item = captureFromPasteboard(
        bounded, policyWithLimit(1024 * 1024), std::nullopt, std::nullopt, std::nullopt, clock);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("quick text"));
    const qsizetype kept = item->items().at(0).representations.size();
    EXPECT_GE(kept, 2);
    EXPECT_LT(kept, 17);
}

TEST_F(X11PasteboardTest, GtkTextIsReadFromUtf8StringAndCrLfBecomesLineFeed)
{
    QProcess &gtk = ownerCopy({"serve", "text/plain;charset=utf-8:=one\\r\\ntwo\\r\\n",
                               "UTF8_STRING:=one\\ntwo\\n", "TEXT:=one\\ntwo\\n"});
    std::optional<ClipboardItem> item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(bytesOf(*item, 0, 0), QByteArray("one\ntwo\n"));
    EXPECT_EQ(item->title(), QStringLiteral("one\ntwo"));
    const QByteArray asked = outputUntilSilent(gtk);
    EXPECT_FALSE(asked.contains("asked text/plain")) << asked.toStdString();

    // Only the MIME text on offer: its CR LF line ends are the line feeds they stand for.
    ownerCopy({"serve", "text/plain:=one\\r\\ntwo"});
    item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(bytesOf(*item, 0, 0), QByteArray("one\ntwo"));
}

TEST_F(X11PasteboardTest, FileListsOfFileManagersBecomeFiles)
{
    // PCManFM ends its uri list with a NUL byte.
    ownerCopy(
        {"serve", "text/uri-list:=file:///srv/a\\r\\nfile:///srv/b\\r\\nfile:///srv/c\\r\\n\\0"});
    std::optional<ClipboardItem> item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ClipboardItem::Kind::file);
    EXPECT_EQ(item->title(), QStringLiteral("3 files"));
    EXPECT_EQ(bytesOf(*item, 2, 0), QByteArray("file:///srv/c"));

    // GTK file managers' own list.
    ownerCopy({"serve", "x-special/gnome-copied-files:=copy\\nfile:///srv/d%20e\\nfile:///srv/f"});
    item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("2 files"));
    EXPECT_EQ(bytesOf(*item, 0, 0), QByteArray("file:///srv/d%20e"));
    EXPECT_EQ(item->items().at(0).representations.size(), 1);
}

TEST_F(X11PasteboardTest, PasswordHintThatCannotBeReadCountsAsSecret)
{
    ownerCopy({"serve", "UTF8_STRING:=hunter2", "x-kde-passwordManagerHint!"});
    EXPECT_FALSE(capture());
}

TEST_F(X11PasteboardTest, CopyMadeInOurOwnWindowsIsCaptured)
{
    // The search field and the edit sheet copy through the toolkit's clipboard, which the
    // main thread serves. From a worker, the capture reads it through the server while the
    // main thread runs.
    ASSERT_NO_FATAL_FAILURE(copyInOurOwnWindow(QStringLiteral("copied in our search field")));
    ClipboardCaptureWorker worker(*pasteboard, clock);
    std::optional<ClipboardItem> item =
        finishedCapture(worker.capture(pasteboard->changeCount(), policyWithLimit(1024 * 1024),
                                       std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("copied in our search field"));

    // Told which owner is the toolkit's, the pasteboard reads such a copy from memory: even a
    // capture on the main thread itself, which could never answer its own request, gets it.
    ToolkitClipboard toolkit;
    pasteboard->setLocalClipboard(toolkit.localClipboard());
    ASSERT_NO_FATAL_FAILURE(copyInOurOwnWindow(QStringLiteral("copied in our edit sheet")));
    item = capture();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), QStringLiteral("copied in our edit sheet"));

    // Another application's copy still goes through the server.
    xclipCopy("UTF8_STRING", "from elsewhere");
    EXPECT_EQ(capture()->title(), QStringLiteral("from elsewhere"));
}

// A client that asks for several targets at once, as the selection protocol allows.
class MultipleRequester {
public:
    MultipleRequester()
        : m_display(XOpenDisplay(nullptr))
    {
        m_window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_window, PropertyChangeMask);
    }
    ~MultipleRequester()
    {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

    // The bytes of each target, empty where the owner refused it; large ones arrive
    // incrementally, all at the same time.
    QList<QByteArray> request(const QList<QByteArray> &targets)
    {
        XEvent event;
        while (XCheckTypedWindowEvent(m_display, m_window, PropertyNotify, &event)) {
        } // left from an earlier request
        std::vector<Atom> pairs;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            pairs.push_back(atom(targets[i]));
            pairs.push_back(atom("PELLORA_TEST_" + QByteArray::number(i)));
        }
        const Atom request = atom("PELLORA_TEST_PAIRS");
        XChangeProperty(m_display, m_window, request, atom("ATOM_PAIR"), 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(pairs.data()), int(pairs.size()));
        XConvertSelection(m_display, atom("CLIPBOARD"), atom("MULTIPLE"), request, m_window,
                          CurrentTime);
        XFlush(m_display);
        const bool answered = test::processEventsUntil(
            [&] { return XCheckTypedWindowEvent(m_display, m_window, SelectionNotify, &event); });
        QList<QByteArray> results;
        if (!answered || event.xselection.property != request)
            return results;
        std::map<Atom, qsizetype> incremental;
        for (qsizetype i = 0; i < targets.size(); ++i) {
            const Atom name = atom("PELLORA_TEST_" + QByteArray::number(i));
            Atom type = 0;
            results.append(property(name, &type));
            if (type == atom("INCR")) {
                results.last().clear();
                incremental[name] = i;
            }
        }
        XFlush(m_display); // the deletions of the announcements start the transfers
        test::processEventsUntil(
            [&] {
                while (XCheckTypedWindowEvent(m_display, m_window, PropertyNotify, &event)) {
                    const auto found = incremental.find(event.xproperty.atom);
                    if (event.xproperty.state != PropertyNewValue || found == incremental.end())
                        continue;
                    Atom type = 0;
                    const QByteArray chunk = property(found->first, &type);
                    XFlush(m_display);
                    if (type == 0)
                        continue;
                    if (chunk.isEmpty())
                        incremental.erase(found);
                    else
                        results[found->second] += chunk;
                }
                return incremental.empty();
            },
            20);
        return results;
    }

private:
    Atom atom(const QByteArray &name) { return XInternAtom(m_display, name.constData(), False); }

    QByteArray property(Atom name, Atom *type = nullptr)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(m_display, m_window, name, 0, 1 << 20, True, AnyPropertyType,
                           &actualType, &format, &count, &after, &data);
        const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(count));
        if (data)
            XFree(data);
        if (type)
            *type = actualType;
        return bytes;
    }

    Display *m_display;
    Window m_window;
};

TEST_F(X11PasteboardTest, SeveralTargetsAreServedInOneMultipleRequest)
{
    ASSERT_TRUE(pasteboard->writeItems({PasteboardItemContents{
        {{PasteboardType::string, "plain"}, {PasteboardType::html, "<b>rich</b>"}}}}));
    MultipleRequester requester;
    EXPECT_EQ(requester.request({"text/html", "image/png", "UTF8_STRING"}),
              (QList<QByteArray>{"<b>rich</b>", "", "plain"}));

    // Two targets large enough to go incrementally, to the one requestor at the same time.
    const QByteArray text(700 * 1024, 't');
    const QByteArray html(900 * 1024, 'h');
    ASSERT_TRUE(pasteboard->writeItems(
        {PasteboardItemContents{{{PasteboardType::string, text}, {PasteboardType::html, html}}}}));
    EXPECT_EQ(requester.request({"UTF8_STRING", "text/html"}), (QList<QByteArray>{text, html}));
}

TEST(X11MimeMappingTest, TargetsMapToPasteboardTypesInTheOwnersOrder)
{
    const X11MimeMapping::OfferedTargets offered = X11MimeMapping::offeredTargets(
        {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "text/html", "STRING", "text/plain",
         "UTF8_STRING", "text/uri-list", "image/png", "x-kde-passwordManagerHint",
         "application/x-custom", "org.nspasteboard.TransientType", "COMPOUND_TEXT", "TEXT"});
    const QList<X11MimeMapping::TargetRead> expected{
        {PasteboardType::html, "text/html"},
        {PasteboardType::string, "UTF8_STRING"},
        {PasteboardType::png, "image/png"},
        {"application/x-custom", "application/x-custom"},
        {PasteboardType::transient, "org.nspasteboard.TransientType"}};
    EXPECT_EQ(offered.reads, expected);
    EXPECT_EQ(offered.uriListPosition, 2);
    EXPECT_TRUE(offered.hasPasswordManagerHint);
    EXPECT_EQ(X11MimeMapping::splitUriList("#c\r\nfile:///a\r\n\r\nhttps://x.org/\nfile:///b"),
              (QList<QByteArray>{"file:///a", "https://x.org/", "file:///b"}));
    EXPECT_EQ(X11MimeMapping::pasteboardTypeForUri("https://x.org/"), PasteboardType::url);
    EXPECT_EQ(X11MimeMapping::splitUriList(QByteArray("file:///a\r\n\r\nfile:///b\r\n\0\0", 27)),
              (QList<QByteArray>{"file:///a", "file:///b"}));
    EXPECT_EQ(X11MimeMapping::urisFromFileList(X11MimeMapping::gnomeCopiedFilesTarget,
                                               "cut\nfile:///a\nfile:///b\n"),
              (QList<QByteArray>{"file:///a", "file:///b"}));
    // GTK's list is a file list of its own, never kept as other content beside the files.
    EXPECT_EQ(X11MimeMapping::offeredTargets({"x-special/gnome-copied-files", "UTF8_STRING"})
                  .uriListSource,
              X11MimeMapping::gnomeCopiedFilesTarget);
    EXPECT_EQ(X11MimeMapping::textFromTarget("text/plain;charset=utf-8", "a\r\nb\r"), "a\nb\r");
    EXPECT_EQ(X11MimeMapping::textFromTarget("UTF8_STRING", "a\r\nb"), "a\r\nb");
}

TEST(X11MimeMappingTest, ItemsSharingATypeAreJoinedNotCut)
{
    const auto item = [](QList<PasteboardEntry> entries) {
        return PasteboardItemContents{entries};
    };
    const QList<PasteboardEntry> entries = X11MimeMapping::mimeEntriesForItems({
        item({{PasteboardType::fileURL, "file:///a"},
              {PasteboardType::string, "first"},
              {PasteboardType::html, "<b>first</b>"}}),
        item({{PasteboardType::url, "https://x.org/"},
              {PasteboardType::string, "second"},
              {PasteboardType::html, "<b>second</b>"}}),
        item({{PasteboardType::fileURL, "file:///c"}}),
    });
    const QList<PasteboardEntry> expected{
        {"text/uri-list", "file:///a\r\nhttps://x.org/\r\nfile:///c\r\n"},
        {"text/plain", "first\nsecond"},
        // One value per type on X11: the first item's, for a type that has no way to join.
        {"text/html", "<b>first</b>"},
        {"x-special/gnome-copied-files", "copy\nfile:///a\nfile:///c"},
    };
    EXPECT_EQ(entries, expected);
}

} // namespace

} // namespace pellora
