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

// Whether another client could grab the key (keysym name, X modifier mask) now, which it can
// only while nobody else holds a grab of it: asks the grab-holder helper program at
// `holderProgram`.
bool anotherClientCanGrab(const QString &holderProgram, const char *keysym, unsigned int mask);

} // namespace pellora::test
