#include "support/Processes.h"

#include <QProcess>

namespace pellora::test {

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(5000);
}

::testing::AssertionResult xdotool(const QStringList &arguments)
{
    const int status = QProcess::execute("xdotool", arguments);
    if (status == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "xdotool " << arguments.join(' ').toStdString() << " ended with " << status;
}

} // namespace pellora::test
