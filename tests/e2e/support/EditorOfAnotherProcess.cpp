#include "e2e/support/EditorOfAnotherProcess.h"

#include "e2e/support/AppUnderTest.h"
#include "platform/focus/ActiveWindowProcess.h"
#include "platform/focus/AtSpiFocusedElementReader.h"
#include "support/FocusedElementAnswer.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

namespace pellora::e2e {

namespace {

const QString defaultTitle = QStringLiteral("Pellora paste target");

} // namespace

EditorOfAnotherProcess::EditorOfAnotherProcess(QProcessEnvironment environment, Kind kind)
    : m_title(kind.title.isEmpty() ? defaultTitle : kind.title)
{
    environment.insert(QStringLiteral("PELLORA_TARGET_TITLE"), m_title);
    if (!kind.windowClass.isEmpty())
        environment.insert(QStringLiteral("RESOURCE_NAME"), kind.windowClass);
    if (!kind.terminalKeys.isEmpty())
        environment.insert(QStringLiteral("PELLORA_TARGET_TERMINAL"), kind.terminalKeys);
    if (kind.pasteDelayMilliseconds > 0)
        environment.insert(QStringLiteral("PELLORA_TARGET_PASTE_DELAY_MS"),
                           QString::number(kind.pasteDelayMilliseconds));
    if (kind.stallMilliseconds > 0)
        environment.insert(QStringLiteral("PELLORA_TARGET_STALL_MS"),
                           QString::number(kind.stallMilliseconds));
    // Qt puts its widgets on the accessibility bus only when asked to; without them the app
    // must take the focused field for a password field and would never expand a keyword.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

EditorOfAnotherProcess::~EditorOfAnotherProcess()
{
    test::stopProcess(m_process);
}

bool EditorOfAnotherProcess::start(double timeoutSeconds)
{
    m_process.start(QStringLiteral(PELLORA_PASTE_TARGET), {QString()});
    const auto hasTheFocus = [&] {
        readReports();
        return m_focused;
    };
    if (!m_process.waitForStarted(10000) || !test::processEventsUntil(hasTheFocus, timeoutSeconds))
        return false;
    // The app asks the accessibility bus whether the focused field takes a password, and
    // treats a field it cannot see there as one. The editor joins that bus a moment after it
    // has the focus: it is ready once its focused field can be seen there, as the app sees it.
    InMemoryActiveWindowProcess editorInFront;
    editorInFront.processId = m_process.processId();
    AtSpiFocusedElementReader accessibility(editorInFront);
    const auto fieldIsOnTheAccessibilityBus = [&] {
        const std::optional<FocusedElementAttributes> focused = test::answerOf(accessibility);
        return focused && focused->role;
    };
    return test::processEventsUntil(fieldIsOnTheAccessibilityBus, timeoutSeconds);
}

bool EditorOfAnotherProcess::waitForText(const QString &text, double timeoutSeconds)
{
    return test::processEventsUntil([&] { return this->text() == text; }, timeoutSeconds);
}

bool EditorOfAnotherProcess::hasTheKeyboard()
{
    return xdotoolOutput({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}) ==
           defaultTitle;
}

bool EditorOfAnotherProcess::isActive() const
{
    return xdotoolOutput({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}) ==
           m_title;
}

bool EditorOfAnotherProcess::bringToFront()
{
    return test::xdotool({QStringLiteral("search"), QStringLiteral("--name"), u'^' + m_title + u'$',
                          QStringLiteral("windowactivate")}) &&
           test::processEventsUntil([&] { return isActive(); }, 10);
}

QString EditorOfAnotherProcess::text()
{
    readReports();
    return m_text;
}

// The editor writes "focused" once, then "<caret>:<text>" after every change.
void EditorOfAnotherProcess::readReports()
{
    const QString arrived = QString::fromUtf8(m_process.readAllStandardOutput());
    m_transcript += arrived;
    m_pending += arrived;
    qsizetype end;
    while ((end = m_pending.indexOf(u'\n')) >= 0) {
        const QString line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line == QStringLiteral("focused"))
            m_focused = true;
        else if (const qsizetype colon = line.indexOf(u':'); colon >= 0)
            m_text = line.mid(colon + 1);
    }
}

} // namespace pellora::e2e
