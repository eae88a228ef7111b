#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class QProcess;

namespace pellora::e2e {

// Copies made by other applications: each one a process that owns the clipboard and serves
// its content until another copy takes the clipboard or the test ends. Every copy returns once
// the clipboard is its own.
class CopiesFromOtherProcesses {
public:
    CopiesFromOtherProcesses();
    ~CopiesFromOtherProcesses();

    // xclip serving the bytes; plain text (with the usual string targets) without a MIME type.
    ::testing::AssertionResult copy(const QByteArray &bytes, const QString &mimeType = {});
    // Several targets served together, as a browser copies HTML along with its text
    // ({"text/html", "<b>x</b>"}, {"UTF8_STRING", "x"}).
    ::testing::AssertionResult copyServing(const QList<QPair<QString, QByteArray>> &targets);
    // A password manager's copy, marked with x-kde-passwordManagerHint "secret".
    ::testing::AssertionResult copyAsPasswordManager(const QByteArray &password);
    // A copy whose owner holds every request for its text until answerHeldRequests().
    ::testing::AssertionResult copyHeldUntilAnswered(const QByteArray &text);
    bool answerHeldRequests();
    // What the latest owner of copyServing, copyAsPasswordManager or copyHeldUntilAnswered has
    // reported so far, one line each: "asked UTF8_STRING" for each request of its content.
    QString latestOwnerReports();
    // Waits until the latest owner has reported "<what> UTF8_STRING" ("asked", "served").
    ::testing::AssertionResult waitUntilLatestOwnerReports(const char *what);

private:
    ::testing::AssertionResult startOwner(const QStringList &arguments);

    std::vector<std::unique_ptr<QProcess>> m_owners;
    QProcess *m_latestOwner = nullptr;
    QString m_latestOwnerReports;
};

// The bytes the clipboard's owner gives for the target now (xclip -o).
QByteArray clipboardContent(const QString &target);
// The targets the clipboard's owner offers now (xclip's TARGETS request).
QStringList clipboardTargets();
// The clipboard's text now, as UTF-8 (empty when it holds none).
QString clipboardText();

} // namespace pellora::e2e
