// The application's figures as a user meets them, on the real program under X11 (run by
// bench/app/run.sh inside scripts/x11-session.sh): launch to the tray icon, a copy by another
// process until its clip is in the manifest on disk, the memory the idle program holds, a key
// press until the picker's frame is on the screen, and a letter typed into its search until the
// letter and then the list it filters are on the screen (the program marks each painted frame
// when PELLORA_PAINT_MARKS is set), the first opening of the picker after a start against the
// later ones, and how long a clean end takes. On request, the same picker figures on a user's
// desktop: after a sentence typed into a browser, with the accessibility bus and keyword
// expansion on and off. Prints one "name value unit" line per figure. Arguments name the groups
// to run (launch, copy, memory, picker, firstopen, start, durable, quit, desktop); none runs
// all but desktop.
#include "HistoryFiles.h"
#include "RealisticHistory.h"
#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "storage/ClipboardHistoryStore.h"
#include "storage/ManifestJournal.h"
#include "storage/StoredManifest.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Xlib defines None, Bool and Status as macros: it comes after every C++ header.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace {

using namespace pellora;

const QString appPath = QStringLiteral(PELLORA_BENCH_APP);

// The history sizes of the start, memory and picker figures: 1,000, 10,000 and 100,000 clips,
// or the comma-separated list in PELLORA_BENCH_HISTORY_SIZES (seeding 100,000 clips takes a
// while).
std::vector<int> historySizes()
{
    std::vector<int> sizes;
    for (const QByteArray &size : qgetenv("PELLORA_BENCH_HISTORY_SIZES").split(',')) {
        if (size.toInt() > 0)
            sizes.push_back(size.toInt());
    }
    return sizes.empty() ? std::vector<int>{1000, 10000, 100000} : sizes;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t index =
        std::min(values.size() - 1, std::size_t(q * (values.size() - 1) + 0.5));
    return values[index];
}

void printSeries(const QByteArray &name, const std::vector<double> &values, const char *unit)
{
    print((name + "_median").constData(), quantile(values, 0.5), unit);
    print((name + "_p95").constData(), quantile(values, 0.95), unit);
}

// One run of the program with a home of its own holding a history of the given size.
class App {
public:
    // The history as the program writes it, or as an earlier version left it (a manifest that
    // names no generation).
    enum class Seed { asWritten, byEarlierVersion };

    explicit App(int clips, bool paintMarks = false, Seed seed = Seed::asWritten)
        : m_paintMarks(paintMarks)
    {
        const QString root = m_home.filePath(QStringLiteral("data/Pellora/History"));
        benchhistory::writeHistoryFiles(root, benchhistory::history(clips),
                                        seed == Seed::asWritten ? std::optional<std::int64_t>(1)
                                                                : std::nullopt);
        // A user who keeps this many clips has said so: no count or age limit prunes them.
        setSetting(QStringLiteral("settings.maximumStoredClips"), DefaultsValue::integer(100000));
        setSetting(QStringLiteral("settings.retentionPeriod"),
                   DefaultsValue::string(QStringLiteral("forever")));
        setSetting(QStringLiteral("onboarding.hasCompleted"), DefaultsValue::boolean(true));
    }

    // A setting as the settings window stores it; read at the next start.
    void setSetting(const QString &key, const DefaultsValue &value)
    {
        PosixFileSystem fileSystem;
        auto settings =
            JsonFileDefaultsStore::open(fileSystem, QStringLiteral("qen.pellora"),
                                        m_home.filePath(QStringLiteral("config/pellora")));
        settings->setValue(key, value);
    }

    ~App() { stop(); }

    void stop() { quit(5000); }

    // Ends the program as the session does (SIGTERM): milliseconds until it has exited, none
    // when it had to be killed after `patience` milliseconds.
    std::optional<double> quit(int patience)
    {
        if (m_process.state() == QProcess::NotRunning)
            return std::nullopt;
        QElapsedTimer timer;
        timer.start();
        m_process.terminate();
        std::optional<double> milliseconds;
        if (m_process.waitForFinished(patience)) {
            milliseconds = timer.nsecsElapsed() / 1e6;
        } else {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // The next run must not be taken for a second instance.
        auto *bus = QDBusConnection::sessionBus().interface();
        QElapsedTimer released;
        released.start();
        while (bus->isServiceRegistered(QStringLiteral("qen.pellora")) && released.elapsed() < 5000)
            QThread::msleep(2);
        return milliseconds;
    }

    // Seconds from start until the program owns its bus name, which it takes once its tray
    // icon is up; none when it does not come up.
    std::optional<double> start()
    {
        QElapsedTimer timer;
        timer.start();
        if (!spawn())
            return std::nullopt;
        auto *bus = QDBusConnection::sessionBus().interface();
        while (!bus->isServiceRegistered(QStringLiteral("qen.pellora"))) {
            if (timer.elapsed() > 20000 || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            QThread::usleep(500);
        }
        return timer.nsecsElapsed() / 1e9;
    }

    // Starts the program without waiting for it.
    bool spawn()
    {
        m_process.setProcessEnvironment(environment());
        m_process.setProcessChannelMode(m_paintMarks ? QProcess::SeparateChannels
                                                     : QProcess::ForwardedErrorChannel);
        m_process.start(appPath, {});
        return m_process.waitForStarted(5000);
    }

    // The environment of the program and of its command-line client.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           m_home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           m_home.filePath(QStringLiteral("config")));
        if (m_paintMarks)
            environment.insert(QStringLiteral("PELLORA_PAINT_MARKS"), QStringLiteral("1"));
        return environment;
    }

    // Whether "History.journal" lies beside the manifest.
    bool hasJournal() const
    {
        return QFileInfo::exists(QFileInfo(manifestPath()).path() +
                                 QStringLiteral("/History.journal"));
    }

    QString manifestPath() const
    {
        return m_home.filePath(QStringLiteral("data/Pellora/History/History.json"));
    }

    // The id of the newest clip saved on disk (the manifest with its journal), read only
    // when either file changed.
    QUuid newestClipOnDisk()
    {
        const QString root = QFileInfo(manifestPath()).path();
        const QFileInfo manifest(manifestPath());
        const QFileInfo journal(root + QStringLiteral("/History.journal"));
        const Stamp stamp{manifest.lastModified(), manifest.size(), journal.lastModified(),
                          journal.exists() ? journal.size() : -1};
        if (stamp == m_lastStamp)
            return m_lastNewest;
        m_lastStamp = stamp;
        try {
            const StoredManifest saved = readSavedHistory(root);
            m_lastNewest = saved.clips.isEmpty() ? QUuid() : saved.clips.first().id;
            m_storedBytes = 0;
            for (const StoredClip &clip : saved.clips)
                m_storedBytes += clip.totalByteCount();
        } catch (const std::exception &) {
            m_lastStamp = {};
        }
        return m_lastNewest;
    }
    std::int64_t storedBytes() const { return m_storedBytes; }

    // Kibibytes of the program's resident and proportional set.
    std::pair<double, double> residentAndProportionalKiB() const
    {
        QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(m_process.processId()));
        double rss = -1, pss = -1;
        if (!file.open(QIODevice::ReadOnly))
            return {rss, pss};
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "Rss:")
                rss = fields[1].toDouble();
            if (fields.size() >= 2 && fields[0] == "Pss:")
                pss = fields[1].toDouble();
        }
        return {rss, pss};
    }

    // The paint marks written since the last call (monotonic nanoseconds), waiting up to
    // `waitMilliseconds` for the first; other lines of standard error are passed on.
    std::vector<std::int64_t> takePaintMarks(int waitMilliseconds)
    {
        std::vector<std::int64_t> marks;
        m_process.waitForReadyRead(waitMilliseconds);
        m_errors += m_process.readAllStandardError();
        qsizetype end;
        while ((end = m_errors.indexOf('\n')) >= 0) {
            const QByteArray line = m_errors.left(end);
            m_errors.remove(0, end + 1);
            if (line.startsWith("pellora-paint "))
                marks.push_back(line.mid(14).toLongLong());
            else
                std::fprintf(stderr, "%s\n", line.constData());
        }
        return marks;
    }

private:
    QTemporaryDir m_home;
    QProcess m_process;
    bool m_paintMarks = false;
    QByteArray m_errors;
    struct Stamp {
        QDateTime manifestModified;
        qint64 manifestSize = 0;
        QDateTime journalModified;
        qint64 journalSize = -1;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    Stamp m_lastStamp;
    QUuid m_lastNewest;
    std::int64_t m_storedBytes = 0;
};

// A connection of the bench's own to the X server, closed with it.
class DisplayConnection {
public:
    DisplayConnection()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~DisplayConnection()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    DisplayConnection(const DisplayConnection &) = delete;
    DisplayConnection &operator=(const DisplayConnection &) = delete;
    Display *get() const { return m_display; }

private:
    Display *m_display;
};

// Tells when another client takes the clipboard: the moment a copy is made.
class ClipboardOwnerWatch {
public:
    ClipboardOwnerWatch()
    {
        int events = 0, errors = 0;
        if (!m_display || !XFixesQueryExtension(m_display, &events, &errors))
            return;
        m_notify = events + XFixesSelectionNotify;
        XFixesSelectSelectionInput(m_display, DefaultRootWindow(m_display),
                                   XInternAtom(m_display, "CLIPBOARD", False),
                                   XFixesSetSelectionOwnerNotifyMask);
        XSync(m_display, False);
    }

    // Whether the owner changed since the last call.
    bool ownerChanged()
    {
        bool changed = false;
        while (m_display && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            changed = changed || event.type == m_notify;
        }
        return changed;
    }

private:
    DisplayConnection m_connection;
    Display *m_display = m_connection.get();
    int m_notify = -1;
};

// Copies the bytes as the given type with xclip, as another application's copy; returns
// seconds from the moment xclip owns the clipboard until the manifest on disk (with its journal)
// holds a new newest clip (xclip's own start is not Pellora's), none after 10 s. Seen from
// another process: the bytes are written, but their sync may still be under way. The time until
// the sync has returned is BM_RecordUntilSaved's, in bench/bench_history_store.
std::optional<double> copyToDisk(App &app, const QByteArray &bytes, const QString &type)
{
    const QUuid before = app.newestClipOnDisk();
    ClipboardOwnerWatch owner;
    QElapsedTimer timer;
    bool copied = false;
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), type});
    xclip.waitForStarted();
    xclip.write(bytes);
    while (xclip.bytesToWrite() > 0)
        xclip.waitForBytesWritten(5000); // no event loop runs here to write it later
    xclip.closeWriteChannel();
    std::optional<double> seconds;
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 10000) {
        if (!copied && owner.ownerChanged()) {
            timer.start();
            copied = true;
        }
        // The moment is taken before the manifest is read: reading a changed one takes the
        // benchmark itself tens of milliseconds.
        const qint64 checked = timer.nsecsElapsed();
        if (copied && app.newestClipOnDisk() != before) {
            seconds = checked / 1e9;
            break;
        }
        QThread::usleep(200);
    }
    // xclip forks to serve the selection; it ends when the next copy takes it over.
    xclip.waitForFinished(5000);
    return seconds;
}

QByteArray uniqueText(qsizetype size)
{
    static int counter = 0;
    QByteArray text = "copy " + QByteArray::number(++counter) + " " +
                      QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + " ";
    while (text.size() < size)
        text += "lorem ipsum dolor sit amet ";
    return text.left(size);
}

// A PNG of about the given size: noise does not compress, so the size follows the pixels.
QByteArray uniquePng(qsizetype approximateBytes)
{
    const int side = int(std::sqrt(double(approximateBytes) / 3.0));
    QImage image(side, side, QImage::Format_RGB888);
    QRandomGenerator *random = QRandomGenerator::global();
    for (int y = 0; y < side; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < side * 3; ++x)
            line[x] = uchar(random->bounded(256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void launchFigures()
{
    for (const int clips : {1000, 10000}) {
        std::vector<double> milliseconds;
        // One history, started seven times: the program changes nothing in it at start-up.
        App app(clips);
        for (int run = 0; run < 7; ++run) {
            if (const std::optional<double> seconds = app.start())
                milliseconds.push_back(*seconds * 1000);
            app.stop();
        }
        printSeries("launch_to_tray_" + QByteArray::number(clips) + "_clips", milliseconds, "ms");
    }
}

void copyFigures()
{
    App app(1000);
    if (!app.start())
        return;
    QThread::msleep(500); // past start-up: the poll runs
    const QString textType = QStringLiteral("UTF8_STRING");
    struct Kind {
        const char *name;
        std::function<QByteArray()> make;
        QString type;
        int copies;
    };
    const std::vector<Kind> kinds = {
        {"copy_to_disk_text_20B", [] { return uniqueText(20); }, textType, 30},
        {"copy_to_disk_text_100KB", [] { return uniqueText(100 * 1024); }, textType, 20},
        {"copy_to_disk_png_1MB", [] { return uniquePng(1024 * 1024); }, QStringLiteral("image/png"),
         15},
    };
    for (const Kind &kind : kinds) {
        std::vector<double> milliseconds;
        for (int copy = 0; copy < kind.copies; ++copy) {
            const QByteArray bytes = kind.make();
            if (const std::optional<double> seconds = copyToDisk(app, bytes, kind.type))
                milliseconds.push_back(*seconds * 1000);
        }
        printSeries(kind.name, milliseconds, "ms");
    }
}

void memoryFigures()
{
    // What each clip costs: the growth of the idle program from the smallest history.
    std::optional<std::pair<int, double>> smallest;
    for (const int clips : historySizes()) {
        App app(clips);
        // As at every start after the first: the newest clips are read before the history.
        if (!app.start())
            continue;
        app.stop();
        if (!app.start())
            continue;
        // Idle: start-up work done, the whole history read after the newest clips were shown.
        QThread::sleep(clips >= 100000 ? 8 : 3);
        const auto [rss, pss] = app.residentAndProportionalKiB();
        const QByteArray size = "_" + QByteArray::number(clips) + "_clips";
        print(("idle_rss" + size).constData(), rss / 1024, "MiB");
        print(("idle_pss" + size).constData(), pss / 1024, "MiB");
        if (!smallest)
            smallest = {clips, rss};
        else
            print(("idle_rss_per_clip_up_to" + size).constData(),
                  (rss - smallest->second) * 1024 / (clips - smallest->first), "B");
    }

    App app(1000);
    if (!app.start())
        return;
    QThread::sleep(3);
    const auto [rssBefore, pssBefore] = app.residentAndProportionalKiB();
    app.newestClipOnDisk();
    const std::int64_t storedBefore = app.storedBytes();
    // Mixed content: mostly short texts, some long ones, a few images.
    int stored = 0;
    for (int copy = 0; copy < 1000; ++copy) {
        QByteArray bytes;
        QString type = QStringLiteral("UTF8_STRING");
        if (copy % 20 == 0) {
            bytes = uniquePng(64 * 1024);
            type = QStringLiteral("image/png");
        } else if (copy % 5 == 0) {
            bytes = uniqueText(10 * 1024);
        } else {
            bytes = uniqueText(40 + copy % 200);
        }
        stored += copyToDisk(app, bytes, type).has_value();
    }
    QThread::sleep(3);
    const auto [rssAfter, pssAfter] = app.residentAndProportionalKiB();
    app.newestClipOnDisk();
    print("captures_stored_of_1000", stored, "clips");
    print("after_1000_captures_rss", rssAfter / 1024, "MiB");
    print("after_1000_captures_pss", pssAfter / 1024, "MiB");
    print("after_1000_captures_pss_growth", (pssAfter - pssBefore) / 1024, "MiB");
    print("after_1000_captures_rss_growth", (rssAfter - rssBefore) / 1024, "MiB");
    print("after_1000_captures_stored_data_growth",
          double(app.storedBytes() - storedBefore) / (1024 * 1024), "MiB");
}

// Seconds from spawning the program until `pellora --intent latest` first answers with the
// newest clip, as a script started at login meets it; none when it never does.
std::optional<double> startToLatestAnswer(App &app)
{
    QElapsedTimer timer;
    timer.start();
    if (!app.spawn())
        return std::nullopt;
    while (timer.elapsed() < 30000) {
        QProcess client;
        client.setProcessEnvironment(app.environment());
        client.start(appPath, {QStringLiteral("--intent"), QStringLiteral("latest")});
        client.waitForFinished(30000);
        if (client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0 &&
            !client.readAllStandardOutput().isEmpty())
            return timer.nsecsElapsed() / 1e9;
    }
    return std::nullopt;
}

// Milliseconds one `pellora --intent latest` takes against the running program.
std::optional<double> latestAnswer(App &app)
{
    QElapsedTimer timer;
    timer.start();
    QProcess client;
    client.setProcessEnvironment(app.environment());
    client.start(appPath, {QStringLiteral("--intent"), QStringLiteral("latest")});
    if (!client.waitForFinished(30000) || client.exitCode() != 0)
        return std::nullopt;
    return timer.nsecsElapsed() / 1e6;
}

// The starts after a first session in a history an earlier version wrote (no newest clips
// beside it): one that changed nothing, against one that copied once. Both leave the newest
// clips for the next start, which is as fast after either.
void startsAfterFirstSession(int clips)
{
    const QByteArray size = QByteArray::number(clips);
    double medians[2] = {-1, -1};
    for (const bool copies : {false, true}) {
        App app(clips, false, App::Seed::byEarlierVersion);
        if (!app.start())
            continue;
        QThread::msleep(clips >= 100000 ? 3000 : 1000); // past start-up: the poll runs
        if (copies && !copyToDisk(app, uniqueText(20), QStringLiteral("UTF8_STRING")))
            continue;
        app.quit(60000);
        std::vector<double> milliseconds;
        const int runs = clips >= 100000 ? 5 : 15;
        for (int run = 0; run < runs; ++run) {
            if (const std::optional<double> seconds = startToLatestAnswer(app))
                milliseconds.push_back(*seconds * 1000);
            app.stop();
        }
        const QByteArray session = copies ? "_after_a_copy_" : "_after_no_change_";
        printSeries("start_to_cli_latest" + session + size + "_clips", milliseconds, "ms");
        medians[copies] = quantile(milliseconds, 0.5);
    }
    if (medians[0] > 0 && medians[1] > 0)
        print(("start_after_no_change_over_after_a_copy_" + size + "_clips").constData(),
              medians[0] / medians[1], "x");
}

void startFigures()
{
    for (const int clips : historySizes()) {
        App app(clips);
        std::vector<double> milliseconds;
        std::vector<double> answers;
        // Enough starts that one slow start (the machine busy for a moment) does not move the
        // median.
        const int runs = clips >= 100000 ? 5 : 15;
        for (int run = 0; run < runs; ++run) {
            if (const std::optional<double> seconds = startToLatestAnswer(app))
                milliseconds.push_back(*seconds * 1000);
            for (int call = 0; call < 3; ++call) {
                if (const std::optional<double> answer = latestAnswer(app))
                    answers.push_back(*answer);
            }
            app.stop();
        }
        const QByteArray size = QByteArray::number(clips);
        printSeries("start_to_cli_latest_" + size + "_clips", milliseconds, "ms");
        printSeries("cli_latest_running_" + size + "_clips", answers, "ms");
        startsAfterFirstSession(clips);
    }
}

// A 20-byte copy until it is on disk, in histories from tiny to 100,000 clips (or the sizes in
// PELLORA_BENCH_HISTORY_SIZES): the cost of a capture must not follow the size of the history.
void durableFigures()
{
    const std::vector<int> sizes = qEnvironmentVariableIsSet("PELLORA_BENCH_HISTORY_SIZES")
                                       ? historySizes()
                                       : std::vector<int>{10, 1000, 10000, 100000};
    for (const int clips : sizes) {
        App app(clips);
        if (!app.start())
            continue;
        QThread::msleep(clips >= 100000 ? 3000 : 1000); // past start-up: the poll runs
        std::vector<double> milliseconds;
        for (int copy = 0; copy < 15; ++copy) {
            const QByteArray bytes = uniqueText(20);
            if (const std::optional<double> seconds =
                    copyToDisk(app, bytes, QStringLiteral("UTF8_STRING")))
                milliseconds.push_back(*seconds * 1000);
        }
        printSeries("copy_to_disk_text_20B_" + QByteArray::number(clips) + "_clips", milliseconds,
                    "ms");
    }
}

// SIGTERM until the program has exited: right after a copy (its change still in the journal,
// which a clean end folds into the manifest) and once idle (folded already). Also how many of
// the ends left a journal behind.
void quitFigures()
{
    for (const int clips : historySizes()) {
        App app(clips);
        std::vector<double> afterCopy;
        std::vector<double> idle;
        int journalsLeft = 0;
        const int runs = clips >= 100000 ? 3 : 5;
        for (int run = 0; run < runs * 2; ++run) {
            if (!app.start())
                continue;
            QThread::msleep(clips >= 100000 ? 3000 : 1000); // past start-up: the poll runs
            const bool copies = run % 2 == 0;
            if (copies && !copyToDisk(app, uniqueText(20), QStringLiteral("UTF8_STRING")))
                continue;
            if (!copies)
                QThread::sleep(4); // the journal folded after a quiet moment
            if (const std::optional<double> milliseconds = app.quit(30000))
                (copies ? afterCopy : idle).push_back(*milliseconds);
            journalsLeft += app.hasJournal();
        }
        const QByteArray size = "_" + QByteArray::number(clips) + "_clips";
        printSeries("quit_after_copy" + size, afterCopy, "ms");
        printSeries("quit_idle" + size, idle, "ms");
        print(("quit_journals_left" + size).constData(), journalsLeft, "files");
    }
}

std::int64_t monotonicNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Key presses posted straight to the server, as a keyboard's would arrive: no helper process
// starts between the moment taken and the press.
class PostedKeys {
public:
    bool isOpen() const { return m_display != nullptr; }

    // Presses the keys in order and lets go of them in reverse: a chord, or one key.
    void press(std::initializer_list<KeySym> keys)
    {
        for (const KeySym key : keys)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, *key), False, CurrentTime);
        XFlush(m_display);
    }

private:
    DisplayConnection m_connection;
    Display *m_display = m_connection.get();
};

// The frames painted after `start` until the picker has been quiet for `quietMilliseconds`:
// milliseconds from `start` to the first and to the last; none when nothing was painted
// within `limitMilliseconds`.
struct Paints {
    double first;
    double last;
};
std::optional<Paints> paintsAfter(App &app, std::int64_t start, int quietMilliseconds,
                                  int limitMilliseconds = 5000)
{
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> last;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer quiet;
    quiet.start();
    while (sinceStart.elapsed() < limitMilliseconds) {
        for (const std::int64_t mark : app.takePaintMarks(5)) {
            if (mark > start) {
                if (!first)
                    first = mark;
                last = mark;
                quiet.restart();
            }
        }
        if (last && quiet.elapsed() >= quietMilliseconds)
            break;
    }
    if (!last)
        return std::nullopt;
    return Paints{(*first - start) / 1e6, (*last - start) / 1e6};
}

void settle(App &app)
{
    paintsAfter(app, monotonicNow(), 300);
}

void pickerFigures(int clips)
{
    PostedKeys keys;
    App app(clips, true);
    if (!keys.isOpen() || !app.start())
        return;
    QThread::sleep(2); // past start-up
    app.takePaintMarks(0);
    const QByteArray size = "_" + QByteArray::number(clips) + "_clips";

    // The shortcut (Super+V) until the picker's first frame; the first opening also builds
    // the window.
    std::vector<double> warm;
    for (int run = 0; run < 11; ++run) {
        const std::int64_t start = monotonicNow();
        keys.press({XK_Super_L, XK_v});
        const std::optional<Paints> paints = paintsAfter(app, start, 300);
        if (paints && run == 0)
            print("hotkey_to_first_paint_first_open" + size, paints->first, "ms");
        else if (paints)
            warm.push_back(paints->first);
        if (run + 1 < 11) {
            keys.press({XK_Escape});
            settle(app);
        }
    }
    printSeries("hotkey_to_first_paint" + size, warm, "ms");

    // Each letter of a query typed, then erased: until the typed letter is on the screen, and
    // until the list it filters is painted.
    std::vector<double> letters;
    std::vector<double> lists;
    const std::vector<KeySym> query = {XK_s, XK_e,     XK_r, XK_v, XK_e,
                                       XK_r, XK_space, XK_c, XK_o, XK_n};
    for (int round = 0; round < 3; ++round) {
        std::vector<KeySym> presses = query;
        presses.insert(presses.end(), query.size(), XK_BackSpace);
        for (const KeySym key : presses) {
            const std::int64_t start = monotonicNow();
            keys.press({key});
            if (const std::optional<Paints> paints = paintsAfter(app, start, 150)) {
                letters.push_back(paints->first);
                lists.push_back(paints->last);
            }
        }
    }
    printSeries("keystroke_to_painted_letter" + size, letters, "ms");
    printSeries("keystroke_to_painted_list" + size, lists, "ms");
    keys.press({XK_Escape});
}

void pickerFigures()
{
    for (const int clips : historySizes())
        pickerFigures(clips);
}

// The history size of the figures that compare one desktop with another: 10,000 clips, or
// the first size in PELLORA_BENCH_HISTORY_SIZES.
int comparedHistorySize()
{
    return qEnvironmentVariableIsSet("PELLORA_BENCH_HISTORY_SIZES") ? historySizes().front()
                                                                  : 10000;
}

// The first opening after a start against the openings after it, over several starts: the
// program readies the picker in the idle time after its start, so the first costs what any
// other does.
void firstOpeningFigures()
{
    const int clips = comparedHistorySize();
    PostedKeys keys;
    if (!keys.isOpen())
        return;
    App app(clips, true);
    std::vector<double> first;
    std::vector<double> later;
    for (int start = 0; start < 7; ++start) {
        if (!app.start())
            continue;
        QThread::sleep(2); // past start-up, as a user's first shortcut comes
        app.takePaintMarks(0);
        for (int opening = 0; opening < 4; ++opening) {
            const std::int64_t pressed = monotonicNow();
            keys.press({XK_Super_L, XK_v});
            if (const std::optional<Paints> paints = paintsAfter(app, pressed, 300))
                (opening == 0 ? first : later).push_back(paints->first);
            keys.press({XK_Escape});
            settle(app);
        }
        app.stop();
    }
    const QByteArray size = "_" + QByteArray::number(clips) + "_clips";
    printSeries("hotkey_to_first_paint_first_open_after_start" + size, first, "ms");
    printSeries("hotkey_to_first_paint_later_open" + size, later, "ms");
    if (!first.empty() && !later.empty())
        print(("first_open_over_later_open" + size).constData(),
              quantile(first, 0.5) / quantile(later, 0.5), "x");
}

// The accessibility bus of a desktop that runs a screen reader or asks for it: its launcher
// runs for the whole group, and whether applications serve their widgets on it is switched
// before each program starts (each reads it at its start).
class AccessibilityBus {
public:
    AccessibilityBus()
    {
        m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                         {QStringLiteral("--launch-immediately")});
        m_launcher.waitForStarted(5000);
        auto *bus = QDBusConnection::sessionBus().interface();
        QElapsedTimer waited;
        waited.start();
        while (!bus->isServiceRegistered(QStringLiteral("org.a11y.Bus")) &&
               waited.elapsed() < 10000)
            QThread::msleep(20);
    }
    ~AccessibilityBus()
    {
        setEnabled(false);
        m_launcher.terminate();
        if (!m_launcher.waitForFinished(5000))
            m_launcher.kill();
    }
    bool isUp() const
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(
            QStringLiteral("org.a11y.Bus"));
    }

    void setEnabled(bool enabled)
    {
        QDBusMessage set = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
            << QVariant::fromValue(QDBusVariant(enabled));
        QDBusConnection::sessionBus().call(set, QDBus::Block, 5000);
    }

private:
    QProcess m_launcher;
};

// The window that has the keyboard, as the window manager says, and its process.
class ActiveWindow {
public:
    // The process of the active window; none when there is none.
    std::optional<qint64> process()
    {
        const std::optional<unsigned long> window =
            cardinal(DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        if (!window || *window == 0)
            return std::nullopt;
        const std::optional<unsigned long> pid = cardinal(*window, "_NET_WM_PID", XA_CARDINAL);
        if (!pid)
            return std::nullopt;
        return qint64(*pid);
    }

    // Waits until a window of the process has the keyboard, at most `milliseconds`.
    bool waitForProcess(qint64 pid, int milliseconds)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < milliseconds) {
            if (process() == pid)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

private:
    std::optional<unsigned long> cardinal(Window window, const char *name, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        const int status =
            XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 1,
                               False, type, &actualType, &format, &count, &after, &data);
        std::optional<unsigned long> value;
        if (status == Success && data && count == 1 && format == 32)
            value = *reinterpret_cast<unsigned long *>(data);
        if (data)
            XFree(data);
        return value;
    }

    DisplayConnection m_connection;
    Display *m_display = m_connection.get();
};

// A browser window holding one text area that has the keyboard, with its renderer's
// accessibility on (as a screen reader's user has it): where the user types a sentence
// before opening the picker.
class BrowserTextArea {
public:
    explicit BrowserTextArea(ActiveWindow &activeWindow)
    {
        m_browser.setStandardOutputFile(QProcess::nullDevice());
        m_browser.setStandardErrorFile(QProcess::nullDevice());
        m_browser.start(QStringLiteral("chromium"),
                        {QStringLiteral("--force-renderer-accessibility"),
                         // The bench runs as any user, root included.
                         QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
                         QStringLiteral("--no-default-browser-check"),
                         QStringLiteral("--disable-gpu"), QStringLiteral("--password-store=basic"),
                         QStringLiteral("--user-data-dir=") + m_profile.path(),
                         QStringLiteral("--window-position=100,100"),
                         QStringLiteral("--window-size=800,500"),
                         QStringLiteral("--app=data:text/html,<title>Notes</title><textarea "
                                        "autofocus style='width:95%;height:90%'></textarea>")});
        m_ready = m_browser.waitForStarted(10000) &&
                  activeWindow.waitForProcess(m_browser.processId(), 30000);
        // The page is loaded and its text area focused a moment after the window shows.
        QThread::sleep(3);
    }
    ~BrowserTextArea()
    {
        m_browser.terminate();
        if (!m_browser.waitForFinished(10000))
            m_browser.kill();
    }
    bool isReady() const { return m_ready; }
    qint64 process() const { return m_browser.processId(); }

private:
    QTemporaryDir m_profile;
    QProcess m_browser;
    bool m_ready = false;
};

// Keysyms of the letters, spaces and full stop of a sentence.
std::vector<KeySym> keysOf(const char *text)
{
    std::vector<KeySym> keys;
    for (const char *c = text; *c; ++c)
        keys.push_back(*c == ' ' ? XK_space : *c == '.' ? XK_period : KeySym(*c));
    return keys;
}

struct DesktopFigures {
    std::vector<double> hotKey;
    std::vector<double> letters;
};

// A sentence typed into the browser at a quick typist's pace, then the shortcut until the
// picker is painted, then a word typed into its search, each letter until it is painted.
DesktopFigures desktopRounds(App &app, PostedKeys &keys, ActiveWindow &activeWindow,
                             const BrowserTextArea &browser)
{
    DesktopFigures figures;
    const std::vector<KeySym> sentence = keysOf("the quick brown fox jumps over the lazy dog. ");
    // The medians of seven rounds moved by a millisecond from one run to the next: more are
    // needed to tell a fifth apart.
    for (int round = 0; round < 15; ++round) {
        if (!activeWindow.waitForProcess(browser.process(), 10000))
            break;
        for (const KeySym key : sentence) {
            keys.press({key});
            QThread::msleep(60);
        }
        app.takePaintMarks(0);
        const std::int64_t pressed = monotonicNow();
        keys.press({XK_Super_L, XK_v});
        // A picker that trails the keys by seconds is a figure too.
        if (const std::optional<Paints> paints = paintsAfter(app, pressed, 300, 30000))
            figures.hotKey.push_back(paints->first);
        for (const KeySym key : keysOf("fox")) {
            const std::int64_t typed = monotonicNow();
            keys.press({key});
            if (const std::optional<Paints> paints = paintsAfter(app, typed, 150, 30000))
                figures.letters.push_back(paints->first);
        }
        // The first Escape clears the search, the second closes the picker and gives the
        // browser the keyboard back.
        for (int escape = 0; escape < 2; ++escape) {
            keys.press({XK_Escape});
            settle(app);
        }
    }
    return figures;
}

// The picker on a user's real desktop: after a sentence typed in a browser, with the
// accessibility bus and keyword expansion each on and off. Accessibility on must cost the
// picker little: the figures end with its cost as on over off.
void desktopFigures()
{
    const int clips = comparedHistorySize();
    AccessibilityBus accessibility;
    PostedKeys keys;
    ActiveWindow activeWindow;
    if (!accessibility.isUp() || !keys.isOpen()) {
        std::fprintf(stderr, "desktop: no accessibility bus launcher or no display\n");
        return;
    }
    const QByteArray size = "_" + QByteArray::number(clips) + "_clips";
    // The medians of the hot key and of the letters, by keyword expansion and accessibility.
    std::map<std::pair<bool, bool>, std::pair<double, double>> medians;
    for (const bool keywords : {false, true}) {
        for (const bool accessible : {false, true}) {
            accessibility.setEnabled(accessible);
            App app(clips, true);
            app.setSetting(QStringLiteral("features.snippetExpansionEnabled"),
                           DefaultsValue::boolean(keywords));
            if (!app.start())
                continue;
            QThread::sleep(2); // past start-up
            BrowserTextArea browser(activeWindow);
            if (!browser.isReady()) {
                std::fprintf(stderr, "desktop: the browser did not come up (chromium)\n");
                return;
            }
            const DesktopFigures figures = desktopRounds(app, keys, activeWindow, browser);
            const QByteArray desktop = QByteArray("_accessibility_") +
                                       (accessible ? "on" : "off") + "_keywords_" +
                                       (keywords ? "on" : "off") + size;
            printSeries("desktop_hotkey_to_first_paint" + desktop, figures.hotKey, "ms");
            printSeries("desktop_keystroke_to_painted_letter" + desktop, figures.letters, "ms");
            if (!figures.hotKey.empty() && !figures.letters.empty())
                medians[{keywords, accessible}] = {quantile(figures.hotKey, 0.5),
                                                   quantile(figures.letters, 0.5)};
        }
    }
    for (const bool keywords : {false, true}) {
        if (!medians.count({keywords, true}) || !medians.count({keywords, false}))
            continue;
        const auto [hotKeyOn, lettersOn] = medians[{keywords, true}];
        const auto [hotKeyOff, lettersOff] = medians[{keywords, false}];
        const QByteArray desktop =
            QByteArray("_accessibility_on_over_off_keywords_") + (keywords ? "on" : "off") + size;
        print(("desktop_hotkey_to_first_paint" + desktop).constData(), hotKeyOn / hotKeyOff,
              "x");
        print(("desktop_keystroke_to_painted_letter" + desktop).constData(),
              lettersOn / lettersOff, "x");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv); // images are encoded here
    // With arguments, only the named groups run: launch, copy, memory, picker, firstopen,
    // start, durable, quit, and desktop (only when named: it needs a browser, see run.sh).
    const QStringList groups = application.arguments().mid(1);
    const auto wanted = [&](const QString &group) {
        return groups.isEmpty() || groups.contains(group);
    };
    if (wanted(QStringLiteral("launch")))
        launchFigures();
    if (wanted(QStringLiteral("copy")))
        copyFigures();
    if (wanted(QStringLiteral("memory")))
        memoryFigures();
    if (wanted(QStringLiteral("picker")))
        pickerFigures();
    if (wanted(QStringLiteral("firstopen")))
        firstOpeningFigures();
    if (groups.contains(QStringLiteral("desktop")))
        desktopFigures();
    if (wanted(QStringLiteral("start")))
        startFigures();
    if (wanted(QStringLiteral("durable")))
        durableFigures();
    if (wanted(QStringLiteral("quit")))
        quitFigures();
    return 0;
}
