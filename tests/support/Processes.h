#pragma once

#include <QStringList>
#include <gtest/gtest.h>

class QProcess;

namespace pellora::test {

// Kills a helper process a test started, if it still runs, and waits for it to end.
void stopProcess(QProcess &process);

// Runs xdotool with the arguments to its end: keys typed by another XTEST client, as a user's
// would arrive. Fails when it cannot be run or reports an error.
::testing::AssertionResult xdotool(const QStringList &arguments);

} // namespace pellora::test
