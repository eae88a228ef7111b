// Typed keywords on a desktop whose accessibility bus is on, beside applications that answer
// on it late or never, with this program's own windows served there by its main thread (as
// they are while a screen reader runs): typing into those windows keeps every turn of the main
// loop short, and a keyword still expands where the field is known to be an ordinary one.

#include "e2e/support/AccessibleApplication.h"
#include "e2e/support/EditorOfAnotherProcess.h"
#include "platform/focus/AtSpiFocusedElementReader.h"
#include "platform/focus/FrontmostApplicationProcess.h"
#include "support/EventLoop.h"
#include "support/Processes.h"
#include "x11/triggers/X11KeyTriggersFixture.h"

#include <QAbstractEventDispatcher>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace pellora {
namespace {

// Set before main() makes the application object: Qt then serves this program's widgets on
// the accessibility bus, from its main thread.
[[maybe_unused]] const bool ownWidgetsOnTheBus =
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

using e2e::EditorOfAnotherProcess;
using test::processEventsUntil;

// The longest turn of the main thread's event loop, from waking up to waiting again, while the
// loop runs in wait().
class LoopTurns {
public:
    LoopTurns()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &m_context,
                         [this] { m_turn.start(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_context, [this] {
            if (m_turn.isValid())
                m_longest = std::max(m_longest, m_turn.elapsed());
            m_turn.invalidate();
        });
    }

    // Runs the event loop until the condition holds (looked at every 5 ms) or the time is up.
    bool wait(const std::function<bool()> &condition, double seconds)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (condition())
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
        return condition();
    }

    // Forgets the turns so far, and the one that was running when the loop last returned.
    void reset()
    {
        m_longest = 0;
        m_turn.invalidate();
    }
    qint64 longestMilliseconds() const { return m_longest; }

private:
    QObject m_context;
    QElapsedTimer m_turn;
    qint64 m_longest = 0;
};

// Stands in for the picker: a window of this program whose list takes the typed keys and moves
// its selection at each one, so Qt announces another row as focused at every key.
class PickerStandIn final : public QListWidget {
public:
    PickerStandIn()
    {
        setWindowTitle(QStringLiteral("Pellora"));
        for (int row = 0; row < 30; ++row)
            addItem(QStringLiteral("clip %1").arg(row));
        setCurrentRow(0);
    }

    QString typed;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->text().isEmpty())
            return QListWidget::keyPressEvent(event);
        typed += event->text();
        setCurrentRow((currentRow() + 1) % count());
    }
};

EditorOfAnotherProcess::Kind editorKind(const QString &title, int stallMilliseconds = 0)
{
    EditorOfAnotherProcess::Kind kind{};
    kind.title = title;
    kind.stallMilliseconds = stallMilliseconds;
    return kind;
}

class StalledAccessibilityTest : public X11KeyTriggersFixture {
protected:
    void SetUp() override
    {
        // As the application puts them together, with the accessibility bus read for real.
        triggers = makeTriggers(reader);
        ASSERT_TRUE(triggers->start());
    }

    void TearDown() override
    {
        for (EditorOfAnotherProcess *editor : {&stalled, &late})
            if (editor->processId() > 0)
                ::kill(pid_t(editor->processId()), SIGCONT);
    }

    // Types the keys 50 ms apart from another process, as a quick typist would, running the
    // event loop meanwhile, and gives the longest turn of the loop while they were typed and
    // then handled (half a second more).
    qint64 longestTurnWhileTyping(const QString &keys)
    {
        QProcess typist;
        typist.start(QStringLiteral("xdotool"), {u"type"_qs, u"--delay"_qs, u"50"_qs, keys});
        EXPECT_TRUE(typist.waitForStarted(5000));
        turns.reset();
        EXPECT_TRUE(turns.wait([&] { return typist.state() == QProcess::NotRunning; }, 20));
        QElapsedTimer after;
        after.start();
        turns.wait([&] { return after.elapsed() > 500; }, 1);
        return turns.longestMilliseconds();
    }

    // A keyword typed in the editor expands there.
    ::testing::AssertionResult keywordExpandsIn(EditorOfAnotherProcess &editor)
    {
        const QString before = editor.text();
        if (::testing::AssertionResult typed = test::xdotool({u"type"_qs, u"sig "_qs}); !typed)
            return typed;
        if (editor.waitForText(before + u"Kind regards"_qs))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << editor.transcript();
    }

    FrontmostApplicationProcess frontmost{applications};
    AtSpiFocusedElementReader reader{frontmost};
    LoopTurns turns;
    EditorOfAnotherProcess plain{QProcessEnvironment::systemEnvironment(),
                                 editorKind(u"Plain editor"_qs)};
    // Never answers on the accessibility bus once it is stopped.
    EditorOfAnotherProcess stalled{QProcessEnvironment::systemEnvironment(),
                                   editorKind(u"Stalled editor"_qs)};
    // Answers a second after each key.
    EditorOfAnotherProcess late{QProcessEnvironment::systemEnvironment(),
                                editorKind(u"Late editor"_qs, 1000)};
    std::unique_ptr<KeyTriggers> triggers;
};

// A frame at 60 Hz: a turn of the loop longer than this shows as a stutter.
constexpr qint64 frameMilliseconds = 16;

TEST_F(StalledAccessibilityTest, TypingIntoOwnWindowsAndStalledApplicationsNeverHoldsTheLoopUp)
{
    ASSERT_TRUE(late.start()) << late.transcript();
    ASSERT_TRUE(stalled.start()) << stalled.transcript();
    ASSERT_TRUE(plain.start()) << plain.transcript();
    ASSERT_TRUE(plain.bringToFront());
    ASSERT_TRUE(keywordExpandsIn(plain));

    PickerStandIn standIn;
    standIn.show();
    standIn.activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return standIn.isActiveWindow(); }, 10));
    const QString query = u"quarterly report v2a"_qs;
    EXPECT_LT(longestTurnWhileTyping(query), frameMilliseconds) << "typing into our own window";
    EXPECT_TRUE(turns.wait([&] { return standIn.typed == query; }, 10))
        << standIn.typed.toStdString();
    standIn.hide();

    ASSERT_TRUE(stalled.bringToFront());
    ASSERT_EQ(::kill(pid_t(stalled.processId()), SIGSTOP), 0);
    EXPECT_LT(longestTurnWhileTyping(u"stalled sig "_qs), frameMilliseconds)
        << "typing into an application that never answers";

    ASSERT_TRUE(late.bringToFront());
    EXPECT_LT(longestTurnWhileTyping(u"sig "_qs), frameMilliseconds)
        << "typing into an application that answers a second late";
    // Where the field could not be judged in time, the keyword stays as it was typed.
    EXPECT_TRUE(late.waitForText(u"sig "_qs)) << late.transcript();

    // The stalled application is still on the bus. The editor is known to be in front before
    // the keyword is typed: a window change after the word began would rightly forget it.
    ASSERT_TRUE(plain.bringToFront());
    ASSERT_TRUE(processEventsUntil(
        [&] {
            const std::optional<RunningApplication> front = applications.frontmostApplication();
            return front && front->processIdentifier == plain.processId();
        },
        10));
    EXPECT_TRUE(keywordExpandsIn(plain));
}

// Once anyone listens for events on the accessibility bus, every toolkit application on the
// desktop, this one too, sends its events and passes each key it receives through the bus's
// registry before handling it (a round trip for every key, held up to a tenth of a second when
// the registry is slow). Reading fields for keywords listens for nothing.
TEST_F(StalledAccessibilityTest, ReadingFieldsForKeywordsLeavesTheRegistryWithoutListeners)
{
    ASSERT_TRUE(plain.start()) << plain.transcript();
    ASSERT_TRUE(plain.bringToFront());
    ASSERT_TRUE(keywordExpandsIn(plain));
    ASSERT_TRUE(keywordExpandsIn(plain)) << "the field found before, read again";

    QDBusConnection bus = e2e::connectToAccessibilityBus(u"registry-listeners"_qs);
    ASSERT_TRUE(bus.isConnected());
    const QDBusMessage listeners = bus.call(QDBusMessage::createMethodCall(
        u"org.a11y.atspi.Registry"_qs, u"/org/a11y/atspi/registry"_qs,
        u"org.a11y.atspi.Registry"_qs, u"GetRegisteredEvents"_qs));
    QDBusConnection::disconnectFromBus(u"registry-listeners"_qs);
    ASSERT_EQ(listeners.type(), QDBusMessage::ReplyMessage)
        << listeners.errorMessage().toStdString();
    QStringList events;
    const QDBusArgument list = listeners.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString listener, event;
        list.beginStructure();
        list >> listener >> event;
        list.endStructure();
        events << listener + u' ' + event;
    }
    list.endArray();
    EXPECT_TRUE(events.isEmpty()) << events.join(u", ").toStdString();
}

} // namespace
} // namespace pellora
