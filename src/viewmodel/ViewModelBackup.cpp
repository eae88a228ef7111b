#include "viewmodel/ViewModel.h"

#include "backup/PrivateCloudSyncCoordinator.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/filesystem/FileSystem.h"
#include "services/PelloraAnalytics.h"
#include "viewmodel/BackgroundWork.h"
#include "viewmodel/EcosystemTexts.h"

#include <QPointer>
#include <algorithm>

namespace pellora {

namespace {

const QString backupArea = u"backup"_qs;

QString describeException(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &thrown) {
        return describeError(thrown);
    } catch (...) {
        return QString();
    }
}

// Only a non-empty password encrypts a backup, so only that one counts as encrypted.
bool encryptsWith(const std::optional<QString> &password)
{
    return password && !password->isEmpty();
}

// Drops the worker's copy of a password once it has served, overwriting its characters when
// no one else shares them.
void forgetPassword(std::optional<QString> &password)
{
    if (password && password->isDetached())
        std::fill(password->data(), password->data() + password->size(), QChar(u'\0'));
    password.reset();
}

// Forgets a password when the step that needs it ends, however it ends.
class PasswordUse {
public:
    explicit PasswordUse(std::optional<QString> &password)
        : m_password(password)
    {
    }
    ~PasswordUse() { forgetPassword(m_password); }
    PasswordUse(const PasswordUse &) = delete;
    PasswordUse &operator=(const PasswordUse &) = delete;

private:
    std::optional<QString> &m_password;
};

// Stops an import whose view model is going away; never reaches anyone.
struct ImportStopped : std::exception {};

// The sizes an import must let through: the largest single representation and the largest
// item, each 0 for an empty plan.
struct PlanSizes {
    std::int64_t largestRepresentation = 0;
    std::int64_t largestItem = 0;
};

PlanSizes sizesOf(const QList<ClipboardItem> &items, const ClipboardHistoryStore &store)
{
    PlanSizes sizes;
    for (const ClipboardItem &item : items) {
        for (const ClipboardRepresentation &representation : item.allRepresentations()) {
            sizes.largestRepresentation =
                std::max(sizes.largestRepresentation, representation.byteCount);
        }
        // As the store counts it: what the item takes on disk.
        sizes.largestItem = std::max(sizes.largestItem, store.sizeOnDisk(item));
    }
    return sizes;
}

} // namespace

// Backup ----------------------------------------------------------------------------------------

bool ViewModel::beginBackupOperation()
{
    if (m_isBackupOperationInProgress)
        return false;
    setIsBackupOperationInProgress(true);
    setEcosystemMessage(std::nullopt);
    setEcosystemError(std::nullopt);
    return true;
}

void ViewModel::exportPortableBackup(const QString &path, std::optional<QString> password)
{
    if (!beginBackupOperation())
        return;

    const bool encrypted = encryptsWith(password);
    const QList<ClipboardItem> snapshot = m_clips;
    runInBackground(
        m_backgroundWork,
        [service = m_backupService, snapshot, password = std::move(password), path,
         &fileSystem = m_environment.fileSystem]() mutable {
            const QByteArray data = [&] {
                const PasswordUse use(password);
                return service.exportArchive(snapshot, password);
            }();
            // Created owner-only before its first byte and renamed into place complete, so
            // no one else can read it and a failed write leaves no half a backup.
            fileSystem.writeFileAtomically(path, data, FileSystem::privateFilePermissions);
            return true;
        },
        [self = QPointer<ViewModel>(this), &analytics = m_environment.analytics, encrypted,
         count = snapshot.size()](BackgroundOutcome<bool> outcome) {
            if (self) {
                self->backupExportDidEnd(count, encrypted, outcome.error);
                return;
            }
            // The report goes out also when the view model is gone.
            if (outcome.error) {
                analytics.logErrorEvent(backupArea, u"export"_qs);
                return;
            }
            analytics.logAnalyticsEvent(AnalyticsEvent::backupAction,
                                        {{u"action"_qs, u"exported"_qs},
                                         {u"encrypted"_qs, encrypted},
                                         {u"item_count"_qs, analyticsCountBucket(count)}});
        });
}

void ViewModel::backupExportDidEnd(qsizetype itemCount, bool encrypted,
                                   const std::exception_ptr &error)
{
    if (error) {
        setEcosystemError(describeException(error));
        m_environment.analytics.logErrorEvent(backupArea, u"export"_qs);
    } else {
        setEcosystemMessage(EcosystemTexts::exportedItemsCountText(itemCount));
        sendEvent(AnalyticsEvent::backupAction,
                  {{u"action"_qs, u"exported"_qs},
                   {u"encrypted"_qs, encrypted},
                   {u"item_count"_qs, analyticsCountBucket(itemCount)}});
    }
    setIsBackupOperationInProgress(false);
}

void ViewModel::validatePortableBackup(const QString &path, std::optional<QString> password)
{
    if (!beginBackupOperation())
        return;
    setBackupImportPlan(std::nullopt);

    const bool encrypted = encryptsWith(password);
    runInBackground(
        m_backgroundWork,
        [service = m_backupService, history = m_clips, password = std::move(password), path,
         &fileSystem = m_environment.fileSystem]() mutable {
            const PasswordUse use(password);
            // The size is checked before the file is read.
            const QByteArray data = service.readArchiveFile(fileSystem, path);
            return service.validateArchive(data, password, history);
        },
        [self = QPointer<ViewModel>(this), encrypted](BackgroundOutcome<BackupImportPlan> done) {
            if (self)
                self->backupValidationDidEnd(std::move(done.result), encrypted, done.error);
        });
}

void ViewModel::backupValidationDidEnd(std::optional<BackupImportPlan> plan, bool encrypted,
                                       const std::exception_ptr &error)
{
    if (error || !plan) {
        setEcosystemError(describeException(error));
        m_environment.analytics.logErrorEvent(backupArea, u"validate"_qs);
    } else {
        const std::int64_t archiveItemCount = plan->summary.archiveItemCount;
        setBackupImportPlan(std::move(plan));
        setEcosystemMessage(EcosystemTexts::backupValidated.toString());
        sendEvent(AnalyticsEvent::backupAction,
                  {{u"action"_qs, u"validated"_qs},
                   {u"encrypted"_qs, encrypted},
                   {u"item_count"_qs, analyticsCountBucket(archiveItemCount)}});
    }
    setIsBackupOperationInProgress(false);
}

void ViewModel::importValidatedBackup()
{
    // An import during an export or validation would change the history under it.
    if (m_isBackupOperationInProgress)
        return;
    if (!waitForWholeHistory()) {
        setPersistenceError(storageUnavailableMessage());
        return;
    }
    if (!m_backupImportPlan) {
        setPersistenceError(EcosystemTexts::noValidatedBackup.toString());
        return;
    }
    setIsBackupOperationInProgress(true);
    setEcosystemError(std::nullopt);
    setBackupImportProgress(0.0);

    // Every validated item passes the store's size checks: the limits grow to the plan's own
    // largest sizes. The files are written on a worker against a snapshot of the history; the
    // store takes the whole plan or nothing back here.
    const QList<ClipboardItem> &items = m_backupImportPlan->clips;
    const PlanSizes sizes = sizesOf(items, *waitForWholeHistory());
    QPointer<ViewModel> self(this);
    const auto reportProgress = [self, stopped = m_backupImportStopped](qsizetype done,
                                                                        qsizetype total) {
        if (stopped->load())
            throw ImportStopped();
        // A few hundred updates whatever the size of the backup.
        if (total == 0 || (done != total && done % std::max<qsizetype>(total / 200, 1) != 0))
            return;
        const double share = double(done) / double(total);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, share] {
                if (self && self->m_isBackupOperationInProgress)
                    self->setBackupImportProgress(share);
            },
            Qt::QueuedConnection);
    };
    m_backupImport.setMaxThreadCount(1);
    runInBackground(
        m_backupImport,
        [store = waitForWholeHistory(), items, snapshot = waitForWholeHistory()->manifest(),
         maximumItemBytes = std::max(m_maximumStoredBytes, sizes.largestItem),
         maximumRepresentationBytes = std::max(m_maximumStoredBytes, sizes.largestRepresentation),
         reportProgress] {
            return store->prepareImport(items, snapshot, maximumItemBytes,
                                        maximumRepresentationBytes, reportProgress);
        },
        [self](BackgroundOutcome<ClipboardHistoryStore::PreparedImport> outcome) {
            if (self)
                self->backupImportDidEnd(std::move(outcome.result), outcome.error);
        });
}

void ViewModel::backupImportDidEnd(std::optional<ClipboardHistoryStore::PreparedImport> prepared,
                                   const std::exception_ptr &error)
{
    setBackupImportProgress(std::nullopt);
    ClipboardHistoryStore::ImportResult result;
    QList<ClipboardItem> clips;
    try {
        if (error)
            std::rethrow_exception(error);
        result = waitForWholeHistory()->commitImport(std::move(*prepared));
        clips = waitForWholeHistory()->listClips();
    } catch (const std::exception &failure) {
        setEcosystemError(describeError(failure));
        m_environment.analytics.logErrorEvent(backupArea, u"import"_qs);
        setIsBackupOperationInProgress(false);
        return;
    }
    setClips(std::move(clips));
    refreshVisibleClips();
    setBackupImportPlan(std::nullopt);
    setEcosystemMessage(EcosystemTexts::importedMessage(result.imported, result.merged));
    sendEvent(AnalyticsEvent::backupAction,
              {{u"action"_qs, u"imported"_qs},
               {u"imported_count"_qs, analyticsCountBucket(result.imported)},
               {u"duplicate_count"_qs, analyticsCountBucket(result.merged)}});
    publishStoreIssue();
    setIsBackupOperationInProgress(false);
}

void ViewModel::cancelBackupImport()
{
    setBackupImportPlan(std::nullopt);
    sendEvent(AnalyticsEvent::backupAction, {{u"action"_qs, u"import_cancelled"_qs}});
}

// Private sync ----------------------------------------------------------------------------------

void ViewModel::changePrivateCloudSyncEnabled(bool enabled, Completion done)
{
    runInBackground(
        m_backgroundWork,
        [&coordinator = m_cloudSyncCoordinator, enabled] {
            coordinator.setEnabled(enabled);
            return true;
        },
        [self = QPointer<ViewModel>(this), enabled, done](BackgroundOutcome<bool> outcome) {
            if (!self)
                return;
            self->privateCloudSyncDidSwitch(enabled, outcome.error);
            if (done)
                done();
        });
}

void ViewModel::privateCloudSyncDidSwitch(bool enabled, const std::exception_ptr &error)
{
    const QString &key = m_userDefaultsKeys.privateCloudSyncEnabled;
    if (error) {
        setPrivateCloudSyncEnabled(false);
        m_defaults.setBool(key, false);
        // The status says what the build can offer: a build without a cloud container needs
        // provisioning; a provisioned one is available, and the reason it failed this time is
        // in the error.
        setPrivateCloudSyncStatus(
            EcosystemTexts::syncOffStatus(m_cloudSyncCoordinator.isProvisioned()));
        setEcosystemError(describeException(error));
        sendEvent(AnalyticsEvent::cloudSyncAction,
                  {{u"action"_qs, u"enable"_qs}, {u"result"_qs, u"failed"_qs}});
        return;
    }
    setPrivateCloudSyncEnabled(enabled);
    m_defaults.setBool(key, enabled);
    setPrivateCloudSyncStatus(enabled ? EcosystemTexts::syncOn.toString()
                                      : EcosystemTexts::syncAvailableButOff.toString());
    setEcosystemError(std::nullopt);
    sendEvent(
        AnalyticsEvent::cloudSyncAction,
        {{u"action"_qs, enabled ? u"enabled"_qs : u"disabled"_qs}, {u"result"_qs, u"success"_qs}});
}

void ViewModel::resumePrivateCloudSync()
{
    // The status shown matches what happened: on once the coordinator is enabled; on failure
    // sync shows as off with the reason. The stored choice stays, so the next start tries
    // again.
    runInBackground(
        m_backgroundWork,
        [&coordinator = m_cloudSyncCoordinator] {
            coordinator.setEnabled(true);
            return true;
        },
        [self = QPointer<ViewModel>(this)](BackgroundOutcome<bool> outcome) {
            if (!self)
                return;
            if (outcome.error) {
                self->setPrivateCloudSyncEnabled(false);
                self->setPrivateCloudSyncStatus(EcosystemTexts::syncOffStatus(
                    self->m_cloudSyncCoordinator.isProvisioned()));
                self->setEcosystemError(describeException(outcome.error));
                return;
            }
            self->setPrivateCloudSyncStatus(EcosystemTexts::syncOn.toString());
        });
}

void ViewModel::deletePrivateCloudData(Completion done)
{
    runInBackground(
        m_backgroundWork,
        [&coordinator = m_cloudSyncCoordinator] {
            coordinator.deleteCloudData();
            return true;
        },
        [self = QPointer<ViewModel>(this), done](BackgroundOutcome<bool> outcome) {
            if (!self)
                return;
            self->privateCloudDataDeletionDidEnd(outcome.error);
            if (done)
                done();
        });
}

void ViewModel::privateCloudDataDeletionDidEnd(const std::exception_ptr &error)
{
    if (error) {
        setEcosystemError(describeException(error));
        sendEvent(AnalyticsEvent::cloudSyncAction,
                  {{u"action"_qs, u"delete_data"_qs}, {u"result"_qs, u"failed"_qs}});
        return;
    }
    setPrivateCloudSyncEnabled(false);
    m_defaults.setBool(m_userDefaultsKeys.privateCloudSyncEnabled, false);
    setPrivateCloudSyncStatus(EcosystemTexts::cloudDataDeletedStatus.toString());
    setEcosystemMessage(EcosystemTexts::cloudDataDeleted.toString());
    sendEvent(AnalyticsEvent::cloudSyncAction,
              {{u"action"_qs, u"delete_data"_qs}, {u"result"_qs, u"success"_qs}});
}

} // namespace pellora
