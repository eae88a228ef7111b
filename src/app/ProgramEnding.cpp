#include "app/ProgramEnding.h"

#include "app/LaunchNotice.h"
#include "app/command/TerminationSignals.h"
#include "platform/xconnection/X11ConnectionLoss.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace pellora {

namespace {

// Where the main thread is in the end; read and written by the main thread alone.
enum class Stage { running, farewell, tidying };
Stage stage = Stage::running;
std::function<void()> theTidying;

pthread_t mainThread;
std::atomic<bool> requested{false};
std::atomic<int> caughtSignal{0};
// A byte for each first request, which wakes the main thread's event loop.
int requestPipe[2] = {-1, -1};
// Posted once, when the end is first requested or taken; the deadline runs from there.
sem_t deadlineStart;
std::atomic<bool> deadlineRunning{false};
// Made before any thread could need it: said when the deadline passes. Plain bytes, which no
// destructor takes away while that thread may still be waiting.
char lateMessage[512] = {};
std::size_t lateMessageLength = 0;
// The handler the toolkit's messages went to before.
QtMessageHandler earlierMessageHandler = nullptr;
// SIGHUP was ignored by whatever started the program (nohup, a service manager): the program
// was asked to outlive its terminal, and keeps it ignored.
bool hangUpIgnoredAtStart = false;

bool onMainThread()
{
    return pthread_equal(pthread_self(), mainThread) != 0;
}

void startDeadline()
{
    if (!deadlineRunning.exchange(true))
        sem_post(&deadlineStart);
}

extern "C" void *endAtTheDeadline(void *)
{
    while (sem_wait(&deadlineStart) != 0) {
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ProgramEnding::deadlineSeconds;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, lateMessage, lateMessageLength);
    std::_Exit(1);
}

extern "C" void askForTheEnd(int signalNumber)
{
    const int savedErrno = errno;
    caughtSignal.store(signalNumber);
    ProgramEnding::request();
    errno = savedErrno;
}

void setAction(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : terminationSignals) {
        if (signalNumber != SIGHUP || !hangUpIgnoredAtStart)
            ::sigaction(signalNumber, &action, nullptr);
    }
}

bool isIgnored(int signalNumber)
{
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The toolkit ends the process with exit(1) right after saying this, on the main thread, when
// its connection to the X server has broken (and says it of its own Xlib display, whose loss
// X11ConnectionLoss takes over). exit() would destroy static objects under running threads:
// the end is taken here instead, before the toolkit gets there.
void endWhenTheToolkitLosesItsServer(QtMsgType type, const QMessageLogContext &context,
                                     const QString &message)
{
    if (earlierMessageHandler)
        earlierMessageHandler(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        ProgramEnding::endNow();
}

[[noreturn]] void waitForTheEnd()
{
    for (;;)
        ::pause();
}

[[noreturn]] void exitWith(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

[[noreturn]] void tidyAndEnd()
{
    // Asked again from inside the tidying itself: the tidying up the stack ends the program,
    // or the deadline does.
    if (stage == Stage::tidying)
        waitForTheEnd();
    stage = Stage::tidying;
    if (theTidying)
        theTidying();
    exitWith(0);
}

} // namespace

void ProgramEnding::catchTerminationSignals()
{
    mainThread = pthread_self();
    const QByteArray late =
        (LaunchNoticeText::endTookTooLong.arg(deadlineSeconds) + u'\n').toLocal8Bit();
    lateMessageLength = std::min<std::size_t>(std::size_t(late.size()), sizeof lateMessage);
    std::memcpy(lateMessage, late.constData(), lateMessageLength);
    earlierMessageHandler = qInstallMessageHandler(&endWhenTheToolkitLosesItsServer);
    hangUpIgnoredAtStart = isIgnored(SIGHUP);
    // The deadline's thread never takes a termination signal: their handler runs on the
    // threads that do the program's work. It is made with them held (as the `pellora` command
    // holds them for the start), and so are they until the handler is in place: a signal that
    // came meanwhile is taken by it when they are released.
    holdTerminationSignals();
    pthread_t deadline;
    const bool started = sem_init(&deadlineStart, 0, 0) == 0 &&
                         pthread_create(&deadline, nullptr, &endAtTheDeadline, nullptr) == 0;
    if (started)
        pthread_detach(deadline);
    // Without the deadline, or without the pipe nothing could wake the main thread: the
    // signals keep their default.
    if (started && ::pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) == 0)
        setAction(&askForTheEnd);
    releaseTerminationSignals();
}

void ProgramEnding::giveSignalsBack()
{
    setAction(SIG_DFL);
    if (const int signalNumber = caughtSignal.load())
        ::raise(signalNumber);
}

void ProgramEnding::request()
{
    if (requested.exchange(true))
        return;
    startDeadline();
    const unsigned char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(requestPipe[1], &byte, 1);
}

void ProgramEnding::serverLost()
{
    if (onMainThread())
        endNow();
    request();
}

bool ProgramEnding::isRequested()
{
    return requested.load();
}

void ProgramEnding::setTidying(std::function<void()> tidying)
{
    theTidying = std::move(tidying);
}

void ProgramEnding::end(const std::function<void()> &farewell)
{
    startDeadline();
    if (stage == Stage::running) {
        stage = Stage::farewell;
        if (farewell)
            farewell();
    }
    tidyAndEnd();
}

void ProgramEnding::endNow()
{
    if (!onMainThread()) {
        request();
        waitForTheEnd();
    }
    startDeadline();
    tidyAndEnd();
}

void ProgramEnding::endStart(int status)
{
    exitWith(status);
}

ProgramEndRequests::ProgramEndRequests(QObject *parent)
    : QObject(parent)
{
    // A lost X connection of the program's own asks for the end on the thread that found it,
    // and returns to it (the connection has gone quiet); so does the toolkit's Xlib display.
    X11ConnectionLoss::setHandler(&ProgramEnding::serverLost);
    if (auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (Display *display = x11->display())
            X11ConnectionLoss::watch(display);
    }
    QDBusConnection::sessionBus().connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                                          QStringLiteral("org.freedesktop.DBus.Local"),
                                          QStringLiteral("Disconnected"), this,
                                          SLOT(sessionBusLost()));
    if (requestPipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(requestPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [] {
        unsigned char byte = 0;
        while (::read(requestPipe[0], &byte, 1) == 1) {
        }
        // exit() rather than quit(): quit() is refused while a window declines to close, as
        // the first-run guide does until the user has chosen.
        QCoreApplication::exit(0);
    });
}

void ProgramEndRequests::sessionBusLost()
{
    ProgramEnding::request();
}

} // namespace pellora
