// links: pellora_storage pellora_defaults pellora_filesystem Qt6::DBus
// The application as a user meets it, under X11 (run inside scripts/x11-session.sh, after
// building the pellora target): launch to the tray icon with no history (the cost of starting
// at all) and with a history of 1,000 and 10,000 clips (the program has its tray icon before
// it takes its name on the session bus), and a copy by another process (xclip) until the clip
// is in the manifest on disk.
#include "RealisticHistory.h"
#include "platform/defaults/JsonFileDefaultsStore.h"
#include "platform/filesystem/PosixFileSystem.h"
#include "storage/ClipboardHistoryStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>
#include <memory>

namespace {

using namespace pellora;

const QString appPath = QStringLiteral(PELLORA_BENCH_APP);

// D-Bus and processes want an application object; Google Benchmark owns main().
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_app_launch";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// A home with a history of `clips` clips and settings that keep them all, made once per size
// (recording thousands of clips durably takes far longer than a launch).
const QTemporaryDir &seededHome(int clips)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> homes;
    std::unique_ptr<QTemporaryDir> &home = homes[clips];
    if (home)
        return *home;
    home = std::make_unique<QTemporaryDir>();
    const QString root = home->filePath(u"data/Pellora/History"_qs);
    ClipboardHistoryStore store(QUrl::fromLocalFile(root));
    if (clips > 0)
        store.importClips(benchhistory::history(clips), 1 << 30, 1 << 30);
    // A user who keeps this many clips has said so: no count or age limit prunes them.
    PosixFileSystem fileSystem;
    auto settings = JsonFileDefaultsStore::open(fileSystem, u"qen.pellora"_qs,
                                                home->filePath(u"config/pellora"_qs));
    settings->setValue(u"settings.maximumStoredClips"_qs, DefaultsValue::integer(100000));
    settings->setValue(u"settings.retentionPeriod"_qs, DefaultsValue::string(u"forever"_qs));
    settings->setValue(u"onboarding.hasCompleted"_qs, DefaultsValue::boolean(true));
    return *home;
}

struct LaunchedApp {
    QTemporaryDir home;
    QProcess process;

    // Each launch gets its own copy: a launch may tidy the history it finds.
    explicit LaunchedApp(int clips)
    {
        ensureApplication();
        QProcess::execute(u"cp"_qs, {u"-a"_qs, seededHome(clips).path() + u"/."_qs,
                                     home.path()});
    }

    // Seconds from start to the tray icon being up; negative on failure.
    double start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
        environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        process.start(appPath, {});
        auto *bus = QDBusConnection::sessionBus().interface();
        while (!bus->isServiceRegistered(u"qen.pellora"_qs)) {
            if (timer.elapsed() > 20000 || process.state() == QProcess::NotRunning)
                return -1;
            QThread::usleep(500);
        }
        return timer.nsecsElapsed() / 1e9;
    }

    ~LaunchedApp()
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

void BM_LaunchToTrayIcon(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<LaunchedApp>(int(state.range(0)));
        state.ResumeTiming();
        const double seconds = app->start();
        if (seconds < 0) {
            state.SkipWithError("Pellora did not start");
            return;
        }
        state.SetIterationTime(seconds);
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToTrayIcon)->Arg(0)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(
    benchmark::kMillisecond)->Iterations(5);

void BM_CopyToDurable(benchmark::State &state)
{
    LaunchedApp app(int(state.range(0)));
    if (app.start() < 0) {
        state.SkipWithError("Pellora did not start");
        return;
    }
    QThread::msleep(300); // the poll is running
    const QString manifest = app.home.filePath(u"data/Pellora/History/History.json"_qs);
    int copy = 0;
    for (auto _ : state) {
        const QByteArray text = "bench copy " + QByteArray::number(++copy) + " "
            + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        QElapsedTimer timer;
        timer.start();
        QProcess xclip;
        xclip.start(u"xclip"_qs, {u"-i"_qs, u"-selection"_qs, u"clipboard"_qs});
        xclip.waitForStarted();
        xclip.write(text);
        xclip.waitForBytesWritten(5000); // no event loop runs here to write it later
        xclip.closeWriteChannel();
        bool stored = false;
        while (!stored && timer.elapsed() < 10000) {
            QFile file(manifest);
            stored = file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
            if (!stored)
                QThread::usleep(500);
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        xclip.kill();
        xclip.waitForFinished();
        if (!stored) {
            state.SkipWithError("the copy was not stored");
            return;
        }
    }
}
BENCHMARK(BM_CopyToDurable)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(20)->ComputeStatistics("median", [](const std::vector<double> &v) {
        std::vector<double> sorted = v;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    });

} // namespace
