#pragma once

#include "platform/focus/ActiveWindowProcess.h"
#include "platform/focus/FocusedElement.h"

#include <QHash>
#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

namespace pellora {

class AtSpiFocusWorker;

struct AtSpiFocusLimits {
    // Each call to the bus gives up after this long.
    int callTimeoutMilliseconds = 250;
    // A question gets none when its answer has not come back within this long after its
    // search began: a search (at most a second) and the element's role.
    int answerLimitMilliseconds = 1500;
};

// Finds the focused element of the frontmost window's application over AT-SPI, the desktop's
// accessibility bus. The bus address is asked of org.a11y.Bus on the session bus (or given
// directly). An element counts only when its application's process (its bus connection's
// process) is the process of the active window; when there is no active window or its
// application shows no focused element, there is no answer. The element found last is taken
// again while it still says it is focused; otherwise the active windows of that application
// are searched, within a bounded number of elements. No event is listened for: a listener on
// the bus makes every toolkit application, this one too, send its events and pass each key
// through the bus's registry before handling it.
//
// Every application on the bus is another program, so the bus is read on a thread of the
// reader's own, over a connection of its own: the caller's thread never waits for it. One
// search runs at a time; the questions asked meanwhile share the next one, and a question
// whose search has not answered within the answer limit gets none. This process's own windows
// are never asked about (their accessible objects are served by this process's main thread):
// with one of them in front the answer is none at once.
// The role is AT-SPI's role name, with secureTextFieldRole for a password field; AT-SPI has no
// subrole. Lives on the main thread.
class AtSpiFocusedElementReader final : public QObject, public FocusedElementReader {
    Q_OBJECT

public:
    using Limits = AtSpiFocusLimits;

    // Uses the accessibility bus announced on the session bus. The active window must outlive
    // the reader.
    explicit AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow, Limits limits = {});
    // Uses the accessibility bus at this address (tests, or a bus found another way).
    AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow, QString accessibilityBusAddress,
                              Limits limits = {});
    // Waits for the search in progress on the bus thread, if any, to end.
    ~AtSpiFocusedElementReader() override;

    void readFocusedElement(FocusedElementAnswer answer) override;
    // Counts the times a search found the focus in another field than the search before.
    quint64 focusMoves() const override { return m_focusMoves.load(); }

private:
    AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                              std::optional<QString> accessibilityBusAddress, Limits limits);
    // Sends the questions waiting for the next search to the bus thread.
    void startSearch();
    void searchEnded(quint64 search, std::optional<FocusedElementAttributes> focused);
    void settle(quint64 question, const std::optional<FocusedElementAttributes> &focused);

    ActiveWindowProcess &m_activeWindow;
    Limits m_limits;
    qint64 m_ownProcess;
    std::atomic<quint64> m_focusMoves{0};
    QThread m_thread;
    AtSpiFocusWorker *m_worker = nullptr;
    // Questions not answered yet, by number.
    QHash<quint64, FocusedElementAnswer> m_questions;
    quint64 m_lastQuestion = 0;
    // One search runs on the bus thread at a time; questions asked meanwhile wait for the next
    // one (the focus may have moved since the running one began).
    bool m_searching = false;
    quint64 m_lastSearch = 0;
    std::vector<quint64> m_askedOfSearch;
    std::vector<quint64> m_waitingForSearch;
};

} // namespace pellora
