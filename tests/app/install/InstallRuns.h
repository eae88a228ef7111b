#pragma once

#include <QString>
#include <QStringList>

namespace pellora::test {

// How a program run to its end ended.
struct Finished {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end (an install copies and strips a few hundred megabytes: up to ten
// minutes); exit code -1 when it crashed or did not end.
Finished runToTheEnd(const QString &program, const QStringList &arguments);

// The text of the file; empty when it cannot be read.
QString contentsOf(const QString &path);

} // namespace pellora::test
