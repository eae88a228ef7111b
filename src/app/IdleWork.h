#pragma once

#include <QMetaObject>
#include <QObject>
#include <cstddef>
#include <functional>
#include <vector>

namespace pellora {

// Work that readies what the user will soon want, done a piece at a time in the idle moments
// of the event loop: each piece runs once the loop has nothing else to do, and the loop goes
// round between pieces, so whatever arrives meanwhile is handled first. While the application
// says it is busy, no piece runs; it is asked again once something has woken the loop. Main
// thread only; the pieces stop with the object.
class IdleWork final : public QObject {
public:
    using Piece = std::function<void()>;
    // True while work that must not wait is under way. May be empty.
    using Busy = std::function<bool()>;

    IdleWork(std::vector<Piece> pieces, Busy busy, QObject *parent = nullptr);
    ~IdleWork() override;

    // Runs the pieces, the first at the loop's next idle moment.
    void start();
    bool isDone() const { return m_next >= m_pieces.size(); }

private:
    void atNextIdleMoment();
    void afterNextWake();
    void stopWaiting();
    void runNextPiece();
    static int whenGlibIsIdle(void *self);

    std::vector<Piece> m_pieces;
    Busy m_busy;
    std::size_t m_next = 0;
    QMetaObject::Connection m_waiting;
    // The glib source that runs the next piece, when the loop is glib's; 0 when none waits.
    unsigned m_idleSource = 0;
};

} // namespace pellora
