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

bool anotherClientCanGrab(const QString &holderProgram, const char *keysym, unsigned int mask)
{
    QProcess probe;
    probe.start(holderProgram, {QString::fromLatin1(keysym), QString::number(mask)});
    const bool answered = probe.waitForReadyRead(5000);
    const bool granted = answered && probe.readAll().trimmed() == "grabbed";
    probe.kill();
    probe.waitForFinished(5000);
    return granted;
}

} // namespace pellora::test
