#include "app/IdleWork.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>
#include <utility>

namespace pellora {

IdleWork::IdleWork(std::vector<Piece> pieces, Busy busy, QObject *parent)
    : QObject(parent)
    , m_pieces(std::move(pieces))
    , m_busy(std::move(busy))
{
}

IdleWork::~IdleWork()
{
    disconnect(m_waiting);
}

void IdleWork::start()
{
    // Without an event loop there is no idle moment, and nothing runs.
    if (!isDone() && QThread::currentThread()->eventDispatcher())
        atNextIdleMoment();
}

void IdleWork::atNextIdleMoment()
{
    // The loop is about to wait: nothing it knows of is pending. The piece runs on its next
    // turn, which this wakes at once.
    disconnect(m_waiting);
    m_waiting = connect(QThread::currentThread()->eventDispatcher(),
                        &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                            disconnect(m_waiting);
                            QTimer::singleShot(0, this, [this] { runNextPiece(); });
                        });
}

void IdleWork::afterNextWake()
{
    // Nothing is posted meanwhile: the loop waits until something of its own wakes it (the
    // end of the busy work comes as an event), and the next idle moment after that is tried.
    disconnect(m_waiting);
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
