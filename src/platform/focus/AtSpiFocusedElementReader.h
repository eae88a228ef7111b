#pragma once

#include "platform/focus/ActiveWindowProcess.h"
#include "platform/focus/FocusedElement.h"

#include <QHash>
#include <QObject>
#include <QDeadlineTimer>
#include <atomic>
#include <memory>
#include <vector>

namespace pellora {

class AtSpiFocusChannel;

struct AtSpiFocusLimits {
    // Each call to the bus gives up after this long.
    int callTimeoutMilliseconds = 250;
    // Every question is answered within this long of being asked: none when the search has
    // not found the field by then.
    int answerLimitMilliseconds = 1500;
};

// Finds the focused element of the frontmost window's application over AT-SPI, the desktop's
// accessibility bus, asking the application each time: nothing found before is taken again.
// The bus address is asked of org.a11y.Bus on the session bus (or given directly). An element
// counts only when its application's process (its bus connection's process) is the process of
// the active window, and only when it is the one element that says it is focused there (an
// element around it that says so too does not count); when there is no active window, its
// application shows no focused element or two apart, there is no answer. The field that took
// typed keys is asked for until its text shows them. No event is listened for: a listener on
// the bus makes every toolkit application, this one too, send its events and pass each key
// through the bus's registry before handling it.
//
// Every application on the bus is another program, and the bus itself may stall: the bus is
// read on a thread of the reader's own, over a libdbus connection of its own whose every wait
// ends by the question's deadline, so no other connection of the process (Qt's all share one
// thread) and not the caller's thread ever waits for it. One search runs at a time; questions
// asked meanwhile share the next one, and each question gets its answer, none at the latest,
// within the answer limit of being asked. The reader's end never waits for its thread: it
// cuts the bus connection short and leaves the thread to end on its own. This process's own
// windows are never asked about (their accessible objects are served by this process's main
// thread): with one of them in front the answer is none at once.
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
    // Returns at once: the search in progress, if any, ends by itself.
    ~AtSpiFocusedElementReader() override;

    void readFocusedElement(FocusedElementAnswer answer) override;
    void readFieldThatTook(const QString &typedText, FocusedElementAnswer answer) override;
    // Counts the times a search found the focus in another field than the search before.
    quint64 focusMoves() const override;

private:
    friend class AtSpiFocusChannel;

    struct Question {
        FocusedElementAnswer answer;
        QString typedText;
        QDeadlineTimer deadline;
    };

    AtSpiFocusedElementReader(ActiveWindowProcess &activeWindow,
                              std::optional<QString> accessibilityBusAddress, Limits limits);
    void ask(const QString &typedText, FocusedElementAnswer answer);
    // Sends the questions waiting for the next search to the bus thread.
    void startSearch();
    void searchEnded(quint64 search, std::optional<FocusedElementAttributes> focused);
    void settle(quint64 question, const std::optional<FocusedElementAttributes> &focused);

    ActiveWindowProcess &m_activeWindow;
    Limits m_limits;
    qint64 m_ownProcess;
    std::shared_ptr<AtSpiFocusChannel> m_channel;
    // Questions not answered yet, by number.
    QHash<quint64, Question> m_questions;
    quint64 m_lastQuestion = 0;
    // One search runs on the bus thread at a time; questions asked meanwhile wait for the next
    // one (the focus may have moved since the running one began).
    bool m_searching = false;
    quint64 m_lastSearch = 0;
    std::vector<quint64> m_askedOfSearch;
    std::vector<quint64> m_waitingForSearch;
};

} // namespace pellora
