#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

namespace pellora::e2e {

// A window of a real file manager, PCManFM, showing one folder, where the user copies files
// (select all, Ctrl+C) and pastes them (Ctrl+V), with keys from another X client. PCManFM
// serves all its windows from its first process: a later window is handed to it.
class FileManagerWindow {
public:
    FileManagerWindow(QString folder, QProcessEnvironment environment);
    // Ends the process it started; the first one's end closes every window it serves.
    ~FileManagerWindow();
    FileManagerWindow(const FileManagerWindow &) = delete;
    FileManagerWindow &operator=(const FileManagerWindow &) = delete;

    // Opens the folder and waits until its window is in front.
    ::testing::AssertionResult open(double timeoutSeconds = 60);
    // Brings the window to the front and waits until it is.
    ::testing::AssertionResult bringToFront();
    // Selects every file of the folder and copies them, again until the clipboard's file list
    // names `count` files (a folder still being listed has fewer to select).
    ::testing::AssertionResult copyAllFiles(int count, double timeoutSeconds = 120);

private:
    QString m_folder;
    QProcess m_process;
    QString m_window;
};

} // namespace pellora::e2e
