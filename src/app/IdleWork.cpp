#include "app/IdleWork.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <glib.h>
#include <utility>

namespace pellora {

namespace {

// Qt runs its loop on glib's wherever glib is there, as on every desktop; QT_NO_GLIB gives its
// own. The two tell their idle moments differently (see atNextIdleMoment).
bool runsOnGlib(const QAbstractEventDispatcher *dispatcher)
{
    return dispatcher->inherits("QEventDispatcherGlib");
}

} // namespace

IdleWork::IdleWork(std::vector<Piece> pieces, Busy busy, QObject *parent)
    : QObject(parent)
    , m_pieces(std::move(pieces))
    , m_busy(std::move(busy))
{
}

IdleWork::~IdleWork()
{
    stopWaiting();
}

void IdleWork::start()
{
    // Without an event loop there is no idle moment, and nothing runs.
    if (!isDone() && QThread::currentThread()->eventDispatcher())
        atNextIdleMoment();
}

void IdleWork::stopWaiting()
{
    disconnect(m_waiting);
    if (m_idleSource != 0)
        g_source_remove(std::exchange(m_idleSource, 0));
}

void IdleWork::atNextIdleMoment()
{
    stopWaiting();
    QAbstractEventDispatcher *dispatcher = QThread::currentThread()->eventDispatcher();
    if (runsOnGlib(dispatcher)) {
        // glib's loop says it is about to block at every turn, events pending or not. Its own
        // order does tell: a source of a lower priority than every one of Qt's (posted events,
        // the window system's, sockets, timers) is dispatched only in a turn in which none of
        // them has anything ready.
        m_idleSource = g_idle_add_full(G_PRIORITY_LOW, &IdleWork::whenGlibIsIdle, this, nullptr);
        return;
    }
    // Qt's own loop says it is about to block only when nothing it knows of is pending. The
    // piece runs on its next turn, which this wakes at once.
    m_waiting = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        disconnect(m_waiting);
        QTimer::singleShot(0, this, [this] { runNextPiece(); });
    });
}

int IdleWork::whenGlibIsIdle(void *self)
{
    auto *work = static_cast<IdleWork *>(self);
    work->m_idleSource = 0;
    work->runNextPiece();
    return G_SOURCE_REMOVE;
}

void IdleWork::afterNextWake()
{
    // Nothing is posted meanwhile: the loop waits until something of its own wakes it (the
    // end of the busy work comes as an event), and the next idle moment after that is tried.
    stopWaiting();
    QAbstractEventDispatcher *dispatcher = QThread::currentThread()->eventDispatcher();
    m_waiting = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                        [this, dispatcher] {
                            disconnect(m_waiting);
                            m_waiting = connect(dispatcher, &QAbstractEventDispatcher::awake,
                                                this, [this] { atNextIdleMoment(); });
                        });
}

void IdleWork::runNextPiece()
{
    if (isDone())
        return;
    if (m_busy && m_busy()) {
        afterNextWake();
        return;
    }
    const Piece &piece = m_pieces[m_next++];
    piece();
    if (!isDone())
        atNextIdleMoment();
}

} // namespace pellora
