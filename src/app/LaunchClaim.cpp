#include "app/LaunchClaim.h"

#include "app/LaunchNotice.h"

#include <QTextStream>

namespace pellora {

namespace {

LaunchClaim ending(LaunchClaim claim, int exitCode, const std::optional<QString> &reason)
{
    if (reason)
        QTextStream(stderr) << "Pellora: " << *reason << Qt::endl;
    claim.automation.reset();
    claim.singleInstance.reset();
    claim.historyLock.reset();
    claim.exitCode = exitCode;
    return claim;
}

} // namespace

LaunchClaim claimLaunch(const RunModes &modes, const QString &historyFolder)
{
    LaunchClaim claim;
    if (modes.isNormalRun()) {
        // Callers' users are learnt on a connection of their own, whose answers never queue
        // behind the calls still to be read.
        const QDBusConnection lookups = QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("qen.pellora.callers"));
        auto instance = std::make_unique<SingleInstance>(QDBusConnection::sessionBus(), lookups);
        // On the bus before the name is taken, and gone again unless this copy owns it.
        auto automation = std::make_unique<PelloraAutomationService>();
        const bool serves = automation->registerOn(QDBusConnection::sessionBus(), lookups);
        switch (instance->claim()) {
        case SingleInstance::Outcome::firstInstance:
            claim.singleInstance = std::move(instance);
            if (serves)
                claim.automation = std::move(automation);
            break;
        case SingleInstance::Outcome::anotherInstanceActivated:
            return ending(std::move(claim), 0, std::nullopt);
        case SingleInstance::Outcome::ownerNotAnswering:
            return ending(std::move(claim), 1, LaunchNoticeText::anotherCopyNotAnswering);
        case SingleInstance::Outcome::ownedByAnotherUser:
            claim.notice = LaunchNoticeText::busNameOfAnotherUser;
            break;
        case SingleInstance::Outcome::busUnavailable:
            claim.notice = LaunchNoticeText::sessionBusUnavailable;
            break;
        }
    }
    auto lock = std::make_unique<HistoryFolderLock>(historyFolder);
    switch (lock->acquire()) {
    case HistoryFolderLock::Outcome::acquired:
        claim.historyLock = std::move(lock);
        break;
    case HistoryFolderLock::Outcome::heldElsewhere:
        return ending(std::move(claim), 1, LaunchNoticeText::historyInUse.arg(historyFolder));
    case HistoryFolderLock::Outcome::unavailable:
        break;
    }
    return claim;
}

} // namespace pellora
