// links: pellora_focus pellora_workspace Qt6::Gui
// The judgement of the field a keyword's ending lands in, on real programs with large pages:
// Chromium showing a page of 20,000 elements with its text field focused, and LibreOffice
// Writer started on a 300-page document, its caret at the start. Each iteration asks the
// reader for the field that took the last typed keys, as the keyword expander does, and runs
// the event loop until the answer; the time is the time to that answer. Each program is judged
// twice: within the reader's own answer limit (what a keyword meets: a judgement the limit cuts
// short is no answer, and the keyword stays as typed), and with no limit that a judgement
// could reach (how long the application takes to show its field). The counters give the median
// judgement and its spread in milliseconds, and the share of judgements that named the field.
// Needs an X session whose accessibility bus is on, and chromium and libreoffice-writer:
//   scripts/x11-session.sh sh -c 'busctl --user set-property org.a11y.Bus /org/a11y/bus \
//       org.a11y.Status IsEnabled b true && build/bench/bench_field_judgement'
// A program that does not come up is skipped with its reason.
#include "platform/focus/AtSpiFocusedElementReader.h"
#include "platform/focus/FrontmostApplicationProcess.h"
#include "platform/workspace/X11RunningApplications.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

using namespace pellora;

QGuiApplication &application()
{
    static int argc = 1;
    static char name[] = "bench_field_judgement";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A program in a window of its own, brought to the front, where the keys were typed.
class ProgramInFront {
public:
    ProgramInFront(const QString &program, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LibreOffice on GTK 3, as a GNOME or Xfce desktop runs it: its document on the bus.
        environment.insert(u"SAL_USE_VCLPLUGIN"_qs, u"gtk3"_qs);
        m_process.setProcessEnvironment(environment);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
    }
    ~ProgramInFront()
    {
        if (!m_window.isEmpty()) {
            const qint64 process = run(u"xdotool"_qs, {u"getwindowpid"_qs, m_window}).toLongLong();
            if (process > 0 && process != m_process.processId())
                run(u"kill"_qs, {QString::number(process)});
        }
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    // Waits for the window named `title` and brings it to the front, then types `keys`.
    bool bringToFront(const QString &title, const QString &keys)
    {
        QDeadlineTimer deadline(180'000);
        while (m_window.isEmpty() && !deadline.hasExpired()) {
            m_window = run(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, title})
                           .section(u'\n', 0, 0);
            QThread::msleep(200);
        }
        if (m_window.isEmpty())
            return false;
        run(u"xdotool"_qs, {u"windowactivate"_qs, u"--sync"_qs, m_window});
        // A large document takes its time to load before the keys reach it.
        QThread::sleep(10);
        run(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"40"_qs, keys});
        return true;
    }

private:
    QProcess m_process;
    QString m_window;
};

// The page: 20,000 elements in 10,000 rows, its text field at the top focused.
QString writeLargePage(const QTemporaryDir &folder)
{
    QString page = u"<title>Large</title><input autofocus aria-label=Field><ul>"_qs;
    for (int row = 0; row < 10'000; ++row)
        page += u"<li><a href=#%1>row %1</a></li>"_qs.arg(row);
    page += u"</ul>"_qs;
    QFile file(folder.filePath(u"large.html"_qs));
    if (file.open(QIODevice::WriteOnly))
        file.write(page.toUtf8());
    return file.fileName();
}

// A flat OpenDocument text of 300 pages: a page break before every 40th paragraph.
QString writeLargeDocument(const QTemporaryDir &folder)
{
    QString body;
    for (int page = 0; page < 300; ++page) {
        for (int paragraph = 0; paragraph < 40; ++paragraph)
            body += u"<text:p text:style-name=\"%1\">Paragraph %2 of page %3, long enough to be a line of text.</text:p>"_qs
                        .arg(paragraph == 0 ? u"Break"_qs : u"Standard"_qs)
                        .arg(paragraph)
                        .arg(page);
    }
    const QString document =
        u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        u"<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        u"xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        u"xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        u"xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        u"office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">"
        u"<office:automatic-styles><style:style style:name=\"Break\" style:family=\"paragraph\">"
        u"<style:paragraph-properties fo:break-before=\"page\"/></style:style>"
        u"</office:automatic-styles><office:body><office:text>"_qs +
        body + u"</office:text></office:body></office:document>"_qs;
    QFile file(folder.filePath(u"large.fodt"_qs));
    if (file.open(QIODevice::WriteOnly))
        file.write(document.toUtf8());
    return file.fileName();
}

// Asks for the field that took `typed` (empty: the focused element) until the answer comes;
// whether it named a field.
bool judgeField(AtSpiFocusedElementReader &reader, const QString &typed)
{
    bool answered = false;
    bool found = false;
    QEventLoop loop;
    const auto answer = [&](std::optional<FocusedElementAttributes> focused) {
        answered = true;
        found = focused.has_value();
        loop.quit();
    };
    if (typed.isEmpty())
        reader.readFocusedElement(answer);
    else
        reader.readFieldThatTook(typed, answer);
    if (!answered)
        loop.exec();
    return found;
}

// The median and the spread of the judgements' times, in milliseconds.
void reportTimes(benchmark::State &state, std::vector<double> milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t count = milliseconds.size();
    state.counters["median_ms"] = (milliseconds[(count - 1) / 2] + milliseconds[count / 2]) / 2;
    state.counters["min_ms"] = milliseconds.front();
    state.counters["p90_ms"] = milliseconds[std::min(count - 1, count * 9 / 10)];
    state.counters["max_ms"] = milliseconds.back();
}

void measure(benchmark::State &state, const QString &typed, AtSpiFocusLimits limits)
{
    X11RunningApplications applications;
    FrontmostApplicationProcess frontmost(applications);
    AtSpiFocusedElementReader reader(frontmost, limits);
    // The first question connects to the bus and meets the application.
    judgeField(reader, typed);
    state.counters["focused_found"] = judgeField(reader, QString()) ? 1 : 0;
    int found = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        QElapsedTimer judgement;
        judgement.start();
        found += judgeField(reader, typed) ? 1 : 0;
        const qint64 nanoseconds = judgement.nsecsElapsed();
        state.SetIterationTime(double(nanoseconds) / 1e9);
        milliseconds.push_back(double(nanoseconds) / 1e6);
    }
    state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
    reportTimes(state, std::move(milliseconds));
}

// The reader as the keyword expander makes it, and one whose judgements no limit cuts short.
const AtSpiFocusLimits withinTheAnswerLimit{};
const AtSpiFocusLimits untilAnswered{.answerLimitMilliseconds = 10'000};

void chromiumLargePage(benchmark::State &state, AtSpiFocusLimits limits)
{
    application();
    QTemporaryDir folder;
    QStringList arguments{u"--force-renderer-accessibility"_qs,
                          u"--user-data-dir="_qs + folder.filePath(u"profile"_qs),
                          u"--no-first-run"_qs,
                          u"--no-default-browser-check"_qs,
                          u"--password-store=basic"_qs,
                          u"--disable-gpu"_qs,
                          u"file://"_qs + writeLargePage(folder)};
    if (::geteuid() == 0)
        arguments.prepend(u"--no-sandbox"_qs);
    ProgramInFront browser(u"chromium"_qs, arguments);
    if (!browser.bringToFront(u"^Large - Chromium$"_qs, u"Dear zsig "_qs)) {
        state.SkipWithError("Chromium showed no window");
        return;
    }
    measure(state, u"zsig "_qs, limits);
}

void writerLargeDocument(benchmark::State &state, AtSpiFocusLimits limits)
{
    application();
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(u"profile/user"_qs));
    const QString document = writeLargeDocument(folder);
    ProgramInFront writer(u"soffice"_qs,
                          {u"-env:UserInstallation=file://"_qs + folder.filePath(u"profile"_qs),
                           u"--norestore"_qs, u"--nologo"_qs, document});
    if (!writer.bringToFront(u"large.fodt"_qs, u"Dear zsig "_qs)) {
        state.SkipWithError("Writer showed no window");
        return;
    }
    measure(state, u"zsig "_qs, limits);
}

} // namespace

BENCHMARK_CAPTURE(chromiumLargePage, withinTheAnswerLimit, withinTheAnswerLimit)
    ->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK_CAPTURE(chromiumLargePage, untilAnswered, untilAnswered)
    ->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK_CAPTURE(writerLargeDocument, withinTheAnswerLimit, withinTheAnswerLimit)
    ->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
BENCHMARK_CAPTURE(writerLargeDocument, untilAnswered, untilAnswered)
    ->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();
