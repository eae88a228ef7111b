#include "e2e/support/FileManagerWindow.h"

#include "e2e/support/AppUnderTest.h"
#include "e2e/support/CopiesFromOtherProcesses.h"
#include "support/ClipboardOwnerWatch.h"
#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QDeadlineTimer>
#include <QFileInfo>

namespace pellora::e2e {

FileManagerWindow::FileManagerWindow(QString folder, QProcessEnvironment environment)
    : m_folder(std::move(folder))
{
    m_process.setProcessEnvironment(std::move(environment));
    m_process.setProgram(QStringLiteral("pcmanfm"));
    m_process.setArguments({m_folder});
}

FileManagerWindow::~FileManagerWindow()
{
    test::stopProcess(m_process);
}

::testing::AssertionResult FileManagerWindow::open(double timeoutSeconds)
{
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return ::testing::AssertionFailure() << "pcmanfm did not start (scripts/test-packages.txt)";
    // Its window is named after the folder.
    const QString title = u'^' + QFileInfo(m_folder).fileName() + u'$';
    const auto shown = [&] {
        m_window = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), title})
                       .section(u'\n', 0, 0);
        return !m_window.isEmpty();
    };
    if (!test::processEventsUntil(shown, timeoutSeconds))
        return ::testing::AssertionFailure()
               << "no window of pcmanfm showed " << title.toStdString();
    return bringToFront();
}

::testing::AssertionResult FileManagerWindow::bringToFront()
{
    const auto inFront = [&] {
        return xdotoolOutput({QStringLiteral("getactivewindow")}) == m_window;
    };
    if (!inFront())
        test::xdotool({QStringLiteral("windowactivate"), m_window});
    if (test::processEventsUntil(inFront, 10))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the window of " << m_folder.toStdString() << " did not come to the front";
}

::testing::AssertionResult FileManagerWindow::copyAllFiles(int count, double timeoutSeconds)
{
    const QDeadlineTimer deadline(qint64(timeoutSeconds * 1000));
    qsizetype listed = -1;
    while (!deadline.hasExpired()) {
        if (::testing::AssertionResult front = bringToFront(); !front)
            return front;
        test::ClipboardOwnerWatch watch;
        if (!test::xdotool(
                {QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}))
            return ::testing::AssertionFailure() << "xdotool failed";
        // The first keys that PCManFM's window gets are now and then lost: they are pressed
        // again when no copy came of them.
        if (!watch.waitForNextOwner(2))
            continue;
        // "copy" on the first line, then one URI a line.
        listed = clipboardContent(QStringLiteral("x-special/gnome-copied-files")).count('\n');
        if (listed == count)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the clipboard lists " << listed << " files of "
                                         << count << " when copied in pcmanfm";
}

} // namespace pellora::e2e
