#include "e2e/support/CopiesFromOtherProcesses.h"

#include "support/EventLoop.h"
#include "support/Processes.h"

#include <QProcess>

namespace pellora::e2e {

QByteArray clipboardContent(const QString &target)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                 QStringLiteral("-t"), target});
    xclip.waitForFinished(5000);
    return xclip.readAllStandardOutput();
}

QStringList clipboardTargets()
{
    return QString::fromUtf8(clipboardContent(QStringLiteral("TARGETS")))
        .split(u'\n', Qt::SkipEmptyParts);
}

QString clipboardText()
{
    return QString::fromUtf8(clipboardContent(QStringLiteral("UTF8_STRING")));
}

CopiesFromOtherProcesses::CopiesFromOtherProcesses() = default;

CopiesFromOtherProcesses::~CopiesFromOtherProcesses()
{
    for (const std::unique_ptr<QProcess> &owner : m_owners)
        test::stopProcess(*owner);
}

::testing::AssertionResult CopiesFromOtherProcesses::copy(const QByteArray &bytes,
                                                          const QString &mimeType)
{
    auto xclip = std::make_unique<QProcess>();
    QStringList arguments{QStringLiteral("-i"), QStringLiteral("-selection"),
                          QStringLiteral("clipboard")};
    if (!mimeType.isEmpty())
        arguments << QStringLiteral("-t") << mimeType;
    xclip->start(QStringLiteral("xclip"), arguments);
    if (!xclip->waitForStarted(5000))
        return ::testing::AssertionFailure() << "xclip did not start";
    xclip->write(bytes);
    xclip->closeWriteChannel();
    // xclip takes the clipboard once it has read all its input: the copy is made when the
    // clipboard serves these bytes.
    const QString target = mimeType.isEmpty() ? QStringLiteral("UTF8_STRING") : mimeType;
    m_owners.push_back(std::move(xclip));
    if (test::processEventsUntil([&] { return clipboardContent(target) == bytes; }, 15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xclip did not take the clipboard";
}

::testing::AssertionResult
CopiesFromOtherProcesses::copyServing(const QList<QPair<QString, QByteArray>> &targets)
{
    QStringList arguments{QStringLiteral("serve")};
    for (const auto &[target, value] : targets)
        arguments << target + QStringLiteral(":=") + QString::fromUtf8(value);
    return startOwner(arguments);
}

::testing::AssertionResult
CopiesFromOtherProcesses::copyAsPasswordManager(const QByteArray &password)
{
    return startOwner({QStringLiteral("password"), QString::fromUtf8(password)});
}

::testing::AssertionResult CopiesFromOtherProcesses::copyHeldUntilAnswered(const QByteArray &text)
{
    return startOwner({QStringLiteral("hold"), QString::fromUtf8(text)});
}

bool CopiesFromOtherProcesses::answerHeldRequests()
{
    return m_latestOwner && m_latestOwner->write("answer\n") > 0 &&
           m_latestOwner->waitForBytesWritten(5000);
}

QString CopiesFromOtherProcesses::latestOwnerReports()
{
    if (m_latestOwner)
        m_latestOwnerReports += QString::fromUtf8(m_latestOwner->readAllStandardOutput());
    return m_latestOwnerReports;
}

::testing::AssertionResult CopiesFromOtherProcesses::waitUntilLatestOwnerReports(const char *what)
{
    const QString word = QString::fromLatin1(what) + QStringLiteral(" UTF8_STRING");
    if (test::processEventsUntil([&] { return latestOwnerReports().contains(word); }, 15))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the owner never said \"" << word.toStdString()
                                         << "\": " << latestOwnerReports().toStdString();
}

// The owner says "owning" once the clipboard is its own.
::testing::AssertionResult CopiesFromOtherProcesses::startOwner(const QStringList &arguments)
{
    auto owner = std::make_unique<QProcess>();
    owner->start(QStringLiteral(PELLORA_CLIPBOARD_OWNER), arguments);
    QString said;
    const bool owning = owner->waitForStarted(5000) &&
                        test::processEventsUntil(
                            [&] {
                                said += QString::fromUtf8(owner->readAllStandardOutput());
                                return said.contains(QStringLiteral("owning"));
                            },
                            15);
    m_latestOwner = owner.get();
    m_latestOwnerReports = said;
    m_owners.push_back(std::move(owner));
    if (owning)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the clipboard owner did not take the clipboard: " << said.toStdString();
}

} // namespace pellora::e2e
