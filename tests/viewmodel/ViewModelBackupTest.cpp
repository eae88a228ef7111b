// Backups through a temporary folder: export, validation and import with the worker thread's
// results posted back, wrong passwords and damaged files, refusals while another backup
// operation runs, and private sync switched through the coordinator.
#include "viewmodel/ViewModelFixture.h"

#include "backup/PrivateCloudSyncError.h"
#include "platform/defaults/DefaultsValue.h"
#include "support/EventLoop.h"
#include "viewmodel/ScriptedSyncTransport.h"
#include "viewmodel/EcosystemTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

const QString password = u"correct horse"_qs;
const QString wrongPassword = u"incorrect"_qs;

class ViewModelBackupTest : public ViewModelTest {
protected:
    // A history of three text items and one image.
    ViewModel &makeModelWithItems()
    {
        storeItems({textItem(u"alpha"_qs, clock.now()), textItem(u"beta"_qs, clock.now()),
                    imageItem(u"shot"_qs, clock.now()), textItem(u"gamma"_qs, clock.now())});
        ViewModel &model = makeViewModel();
        fileSystem.createFolder(fileSystem.path(u"Backups"_qs));
        takeEvents();
        return model;
    }

    QString backupPath() const { return fileSystem.path(u"Backups/history.pellorabackup"_qs); }

    // Waits on the event loop for the worker's result.
    void waitForBackup()
    {
        ASSERT_TRUE(test::processEventsUntil(
            [&] { return !viewModel->isBackupOperationInProgress(); }, 30));
    }

    // Imports the validated plan and waits for the import's worker.
    void importBackup()
    {
        viewModel->importValidatedBackup();
        waitForBackup();
    }

    void exportBackup(const std::optional<QString> &secret)
    {
        viewModel->exportPortableBackup(backupPath(), secret);
        waitForBackup();
    }

    void validateBackup(const std::optional<QString> &secret)
    {
        viewModel->validatePortableBackup(backupPath(), secret);
        waitForBackup();
    }

    QByteArray backupBytes() const
    {
        QFile file(backupPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    void writeBackupBytes(const QByteArray &bytes)
    {
        fileSystem.writeFileAtomically(backupPath(), bytes);
    }

    // Nothing the program keeps or reports holds the password.
    void expectPasswordNowhere()
    {
        for (const Event &event : analyticsClient.events) {
            for (const QVariant &value : event.parameters)
                EXPECT_FALSE(value.toString().contains(password)) << event.name.toStdString();
        }
        for (const QString &key : defaults.keys()) {
            const std::optional<DefaultsValue> value = defaults.storedValue(key);
            ASSERT_TRUE(value);
            EXPECT_FALSE(value->toString().value_or(QString()).contains(password));
            EXPECT_FALSE(value->toBytes().value_or(QByteArray()).contains(password.toUtf8()));
        }
        EXPECT_FALSE(backupBytes().contains(password.toUtf8()));
    }

    Event errorEvent(const QString &operation) const
    {
        return {u"error_occurred"_qs, {{u"area"_qs, u"backup"_qs}, {u"operation"_qs, operation}}};
    }
};

TEST_F(ViewModelBackupTest, EncryptedRoundTripRestoresTheHistory)
{
    ViewModel &model = makeModelWithItems();
    model.exportPortableBackup(backupPath(), password);
    EXPECT_TRUE(model.isBackupOperationInProgress());
    waitForBackup();

    EXPECT_EQ(model.ecosystemMessage(), u"4 clipboard items exported."_qs);
    EXPECT_FALSE(model.ecosystemError());
    EXPECT_EQ(QFileInfo(backupPath()).permissions() & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Event{u"backup_action"_qs,
                                                      {{u"action"_qs, u"exported"_qs},
                                                       {u"encrypted"_qs, 1},
                                                       {u"item_count"_qs, u"2_5"_qs}}}}));

    // The same history: every item is a duplicate, and importing merges them.
    validateBackup(password);
    ASSERT_TRUE(model.backupImportPlan());
    EXPECT_EQ(model.backupImportPlan()->summary.archiveItemCount, 4);
    EXPECT_EQ(model.backupImportPlan()->summary.duplicateItemCount, 4);
    EXPECT_EQ(model.ecosystemMessage(),
              u"Backup validated. Review the import summary before continuing."_qs);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Event{u"backup_action"_qs,
                                                      {{u"action"_qs, u"validated"_qs},
                                                       {u"encrypted"_qs, 1},
                                                       {u"item_count"_qs, u"2_5"_qs}}}}));
    importBackup();
    EXPECT_EQ(model.ecosystemMessage(), u"0 clipboard items imported. Merged 4 duplicates."_qs);
    EXPECT_EQ(model.clips().size(), 4);

    // An emptied history gets every item back.
    model.clearHistory(HistoryClearRange::everything);
    ASSERT_TRUE(model.clips().isEmpty());
    validateBackup(password);
    takeEvents();
    importBackup();
    EXPECT_EQ(model.ecosystemMessage(), u"4 clipboard items imported. Merged 0 duplicates."_qs);
    EXPECT_EQ(titles(model.clips()), titles(store->listClips()));
    EXPECT_EQ(titles(model.clips()),
              (QStringList{u"gamma"_qs, u"shot"_qs, u"beta"_qs, u"alpha"_qs}));
    EXPECT_FALSE(model.backupImportPlan());
    EXPECT_FALSE(model.isBackupOperationInProgress());
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Event{u"backup_action"_qs,
                                                      {{u"action"_qs, u"imported"_qs},
                                                       {u"imported_count"_qs, u"2_5"_qs},
                                                       {u"duplicate_count"_qs, u"0"_qs}}}}));
    expectPasswordNowhere();
}

TEST_F(ViewModelBackupTest, EmptyPasswordWritesAPlainBackupReportedAsUnencrypted)
{
    ViewModel &model = makeModelWithItems();
    exportBackup(u""_qs);
    EXPECT_EQ(takeEvents().front().parameters.value(u"encrypted"_qs), 0);
    validateBackup(std::nullopt); // readable without any password
    ASSERT_TRUE(model.backupImportPlan());
    EXPECT_EQ(takeEvents().front().parameters.value(u"encrypted"_qs), 0);
}

TEST_F(ViewModelBackupTest, WrongPasswordAndDamagedFilesLeaveNoPlanAndAreReported)
{
    ViewModel &model = makeModelWithItems();
    exportBackup(password);
    const QByteArray encrypted = backupBytes();
    takeEvents();

    // A character of the sealed payload changed: as wrong as a wrong password. A letter or
    // digit, not the escape of a "/" (the text written as "\/"), which would make the file
    // no backup at all.
    QByteArray tampered = encrypted;
    qsizetype payload = tampered.indexOf("\"payload\":\"") + 11 + 40;
    while (!QChar::isLetterOrNumber(char32_t(uchar(tampered[payload]))))
        ++payload;
    tampered[payload] = tampered[payload] == 'A' ? 'B' : 'A';

    const QString notABackup = u"This is not a valid Pellora backup."_qs;
    struct Case {
        QByteArray file;
        std::optional<QString> secret;
        QString error;
    };
    const Case cases[] = {
        {encrypted, wrongPassword,
         u"The password is incorrect or the encrypted backup is damaged."_qs},
        {encrypted, std::nullopt, u"Enter the password used to encrypt this backup."_qs},
        {encrypted, u""_qs, u"Enter the password used to encrypt this backup."_qs},
        {tampered, password, u"The password is incorrect or the encrypted backup is damaged."_qs},
        {encrypted.left(encrypted.size() / 2), password, notABackup},
        {QByteArray(), std::nullopt, notABackup},
    };
    for (const Case &c : cases) {
        writeBackupBytes(c.file);
        model.setEcosystemMessage(u"old"_qs);
        validateBackup(c.secret);
        EXPECT_EQ(model.ecosystemError(), c.error);
        EXPECT_FALSE(model.ecosystemMessage());
        EXPECT_FALSE(model.backupImportPlan());
        EXPECT_EQ(takeEvents(), std::vector<Event>{errorEvent(u"validate"_qs)});
    }

    fileSystem.removeItem(backupPath());
    validateBackup(password);
    EXPECT_TRUE(model.ecosystemError()->contains(u"history.pellorabackup"_qs));
    EXPECT_EQ(model.clips().size(), 4);
}

TEST_F(ViewModelBackupTest, OversizedFileIsRefusedBeforeAnyByteIsRead)
{
    ViewModel &model = makeModelWithItems();
    QFile file(backupPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(PortableBackupService::defaultMaximumArchiveBytes + 1)); // sparse
    file.close();
    fileSystem.resetCallCounts();

    validateBackup(std::nullopt);
    EXPECT_EQ(model.ecosystemError(), u"The backup exceeds Pellora's safe import limits."_qs);
    EXPECT_EQ(fileSystem.callCount(FileSystemStep::readData), 0);
}

TEST_F(ViewModelBackupTest, FailedExportIsReportedAndLeavesNoFile)
{
    ViewModel &model = makeModelWithItems();
    for (const FileSystemStep step :
         {FileSystemStep::writeData, FileSystemStep::syncFile, FileSystemStep::renameIntoPlace}) {
        fileSystem.failNext(step, ENOSPC, u"Backups"_qs);
        exportBackup(password);
        ASSERT_TRUE(model.ecosystemError());
        EXPECT_TRUE(model.ecosystemError()->contains(u"history.pellorabackup"_qs))
            << model.ecosystemError()->toStdString();
        EXPECT_FALSE(model.ecosystemMessage());
        EXPECT_FALSE(QFileInfo::exists(backupPath()));
        EXPECT_TRUE(fileSystem.listFolder(fileSystem.path(u"Backups"_qs)).isEmpty());
        EXPECT_EQ(takeEvents(), std::vector<Event>{errorEvent(u"export"_qs)});
    }
}

TEST_F(ViewModelBackupTest, SecondOperationWhileOneRunsIsRefused)
{
    ViewModel &model = makeModelWithItems();
    exportBackup(std::nullopt);
    validateBackup(std::nullopt);
    ASSERT_TRUE(model.backupImportPlan());
    takeEvents();
    const BackupImportPlan plan = *model.backupImportPlan();

    model.exportPortableBackup(fileSystem.path(u"Backups/second"_qs), password);
    model.validatePortableBackup(backupPath(), std::nullopt);
    model.exportPortableBackup(fileSystem.path(u"Backups/third"_qs), std::nullopt);
    model.importValidatedBackup();
    EXPECT_EQ(model.backupImportPlan(), plan); // the validation did not start
    EXPECT_FALSE(model.ecosystemError());
    waitForBackup();
    EXPECT_TRUE(QFileInfo::exists(fileSystem.path(u"Backups/second"_qs)));
    EXPECT_FALSE(QFileInfo::exists(fileSystem.path(u"Backups/third"_qs)));
    EXPECT_EQ(model.backupImportPlan(), plan); // the import did not run either
    EXPECT_EQ(takeEvents().size(), 1u);        // the one export
}

TEST_F(ViewModelBackupTest, ImportWithoutPlanOrStoreSaysWhy)
{
    ViewModel &model = makeModelWithItems();
    model.importValidatedBackup();
    EXPECT_EQ(model.persistenceError(),
              u"There is no validated backup to import. Choose a backup file first."_qs);
    EXPECT_FALSE(model.isBackupOperationInProgress());

    exportBackup(std::nullopt);
    makeViewModelWithoutHistory();
    viewModel->validatePortableBackup(backupPath(), std::nullopt);
    waitForBackup();
    ASSERT_TRUE(viewModel->backupImportPlan());
    viewModel->importValidatedBackup();
    EXPECT_EQ(viewModel->persistenceError(), u"Clipboard history storage is unavailable."_qs);
    EXPECT_TRUE(viewModel->backupImportPlan());
}

TEST_F(ViewModelBackupTest, ItemsLargerThanTheLimitsAreImportedWhole)
{
    ViewModel &model = makeModelWithItems();
    exportBackup(std::nullopt);
    model.clearHistory(HistoryClearRange::everything);
    model.setMaximumStoredBytes(2); // every item is larger
    validateBackup(std::nullopt);
    importBackup();
    EXPECT_FALSE(model.ecosystemError());
    EXPECT_EQ(model.clips().size(), 4);
    EXPECT_EQ(store->listClips().size(), 4);
}

TEST_F(ViewModelBackupTest, FailedImportChangesNothingKeepsThePlanAndCanBeRetried)
{
    ViewModel &model = makeModelWithItems();
    exportBackup(std::nullopt);
    model.clearHistory(HistoryClearRange::everything);
    validateBackup(std::nullopt);
    takeEvents();

    fileSystem.failNext(FileSystemStep::renameIntoPlace, EIO, u"History"_qs);
    importBackup();
    ASSERT_TRUE(model.ecosystemError());
    EXPECT_TRUE(model.clips().isEmpty());
    EXPECT_TRUE(store->listClips().isEmpty());
    EXPECT_TRUE(model.backupImportPlan());
    EXPECT_FALSE(model.isBackupOperationInProgress());
    EXPECT_EQ(takeEvents(), std::vector<Event>{errorEvent(u"import"_qs)});

    importBackup();
    EXPECT_FALSE(model.ecosystemError());
    EXPECT_EQ(model.clips().size(), 4);
    EXPECT_FALSE(model.backupImportPlan());
}

TEST_F(ViewModelBackupTest, ImportWritesOnAWorkerAndShowsItsProgress)
{
    ViewModel &model = makeModelWithItems();
    exportBackup(std::nullopt);
    model.clearHistory(HistoryClearRange::everything);
    validateBackup(std::nullopt);
    std::vector<std::optional<double>> progress;
    QObject::connect(&model, &ViewModel::backupImportProgressChanged, &model,
                     [&] { progress.push_back(model.backupImportProgress()); });

    model.importValidatedBackup();
    // Back on the event loop at once: nothing is stored yet, and the import shows as running.
    EXPECT_TRUE(model.isBackupOperationInProgress());
    EXPECT_EQ(model.backupImportProgress(), 0.0);
    EXPECT_TRUE(model.clips().isEmpty());
    waitForBackup();

    EXPECT_EQ(model.clips().size(), 4);
    EXPECT_EQ(model.backupImportProgress(), std::nullopt);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress[progress.size() - 2], 1.0);
    EXPECT_EQ(progress.back(), std::nullopt);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
}

TEST_F(ViewModelBackupTest, AViewModelGoingAwayStopsItsImport)
{
    makeModelWithItems();
    exportBackup(std::nullopt);
    viewModel->clearHistory(HistoryClearRange::everything);
    // The cleared clips' folders go in the background, and an end leaves what is left of them
    // to the next opening: gone first, so that every folder counted below is the import's.
    viewModel->waitForWholeHistory()->waitUntilSaved();
    validateBackup(std::nullopt);
    viewModel->importValidatedBackup();
    viewModel.reset(); // waits for the worker, which stops at its next item
    QCoreApplication::processEvents();
    const auto reopened = std::make_unique<ClipboardHistoryStore>(
        QUrl::fromLocalFile(fileSystem.path(u"History"_qs)), fileSystem, clock);
    // Whatever it wrote is either in the history or gone.
    EXPECT_EQ(fileSystem.listFolder(fileSystem.path(u"History/Blobs"_qs)).size(),
              reopened->manifest().clips.size());
}

TEST_F(ViewModelBackupTest, CancelDropsThePlanAndKeepsTheMessages)
{
    ViewModel &model = makeModelWithItems();
    exportBackup(std::nullopt);
    validateBackup(std::nullopt);
    takeEvents();
    model.cancelBackupImport();
    EXPECT_FALSE(model.backupImportPlan());
    EXPECT_EQ(model.ecosystemMessage(),
              u"Backup validated. Review the import summary before continuing."_qs);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{Event{u"backup_action"_qs,
                                                      {{u"action"_qs, u"import_cancelled"_qs}}}}));
}

TEST_F(ViewModelBackupTest, ExportFinishesAndIsReportedAfterTheViewModelIsGone)
{
    makeModelWithItems();
    viewModel->exportPortableBackup(backupPath(), std::nullopt);
    viewModel.reset();
    // The export ended before the view model went: the file system and analytics it was given
    // may go right after it, as they do at quit.
    EXPECT_TRUE(QFileInfo::exists(backupPath()));
    ASSERT_TRUE(test::processEventsUntil([&] { return !analyticsClient.events.empty(); }, 30));
    EXPECT_EQ(takeEvents().front().parameters.value(u"action"_qs), u"exported"_qs);
    EXPECT_TRUE(QFileInfo::exists(backupPath()));
}

// Private sync --------------------------------------------------------------------------------

class ViewModelSyncTest : public ViewModelTest {
protected:
    void switchSync(bool enabled)
    {
        bool done = false;
        viewModel->changePrivateCloudSyncEnabled(enabled, [&] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    }

    void deleteCloudData()
    {
        bool done = false;
        viewModel->deletePrivateCloudData([&] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&] { return done; }));
    }

    std::optional<bool> storedSetting() const
    {
        return defaults.boolValue(u"ecosystem.privateCloudSyncEnabled"_qs);
    }

    Event syncEvent(const QString &action, const QString &result) const
    {
        return {u"cloud_sync_action"_qs, {{u"action"_qs, action}, {u"result"_qs, result}}};
    }
};

TEST_F(ViewModelSyncTest, SwitchingOnAndOffStoresAndShowsTheState)
{
    auto transport = std::make_shared<ScriptedSyncTransport>();
    syncTransport = transport;
    ViewModel &model = makeViewModel();
    model.setEcosystemError(u"earlier"_qs);
    takeEvents();

    switchSync(true);
    EXPECT_TRUE(model.privateCloudSyncEnabled());
    EXPECT_EQ(storedSetting(), true);
    EXPECT_EQ(model.privateCloudSyncStatus(), u"On — private cloud database"_qs);
    EXPECT_FALSE(model.ecosystemError());

    switchSync(false);
    EXPECT_FALSE(model.privateCloudSyncEnabled());
    EXPECT_EQ(storedSetting(), false);
    EXPECT_EQ(model.privateCloudSyncStatus(), u"Available but off"_qs);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{syncEvent(u"enabled"_qs, u"success"_qs),
                                                syncEvent(u"disabled"_qs, u"success"_qs)}));
}

TEST_F(ViewModelSyncTest, FailedEnableShowsTheStatusThatFitsTheCause)
{
    // A provisioned build whose account is unavailable: sync stays available.
    auto transport = std::make_shared<ScriptedSyncTransport>();
    transport->failure = PrivateCloudSyncError::accountUnavailable(u"sign in first"_qs);
    syncTransport = transport;
    ViewModel &provisioned = makeViewModel();
    takeEvents();
    switchSync(true);
    EXPECT_FALSE(provisioned.privateCloudSyncEnabled());
    EXPECT_EQ(storedSetting(), false);
    EXPECT_EQ(provisioned.privateCloudSyncStatus(), u"Available but off"_qs);
    EXPECT_EQ(provisioned.ecosystemError(), u"Private sync is unavailable: sign in first"_qs);
    EXPECT_EQ(takeEvents(), (std::vector<Event>{syncEvent(u"enable"_qs, u"failed"_qs)}));

    // A build without a cloud container needs provisioning.
    syncTransport = nullptr;
    ViewModel &unprovisioned = makeViewModel();
    switchSync(true);
    EXPECT_EQ(unprovisioned.privateCloudSyncStatus(), u"Not available on this system"_qs);
    EXPECT_EQ(unprovisioned.ecosystemError(),
              PrivateCloudSyncError::provisioningUnavailable().errorDescription());
}

TEST_F(ViewModelSyncTest, DeletingCloudDataTurnsSyncOffAndFailureChangesNothing)
{
    auto transport = std::make_shared<ScriptedSyncTransport>();
    syncTransport = transport;
    storeItems({textItem(u"kept"_qs, clock.now())});
    ViewModel &model = makeViewModel();
    switchSync(true);
    model.setEcosystemError(u"earlier"_qs);
    takeEvents();

    transport->failure = PrivateCloudSyncError::accountUnavailable(u"offline"_qs);
    deleteCloudData();
    EXPECT_EQ(model.ecosystemError(), u"Private sync is unavailable: offline"_qs);
    EXPECT_TRUE(model.privateCloudSyncEnabled());
    EXPECT_EQ(storedSetting(), true);
    EXPECT_EQ(model.privateCloudSyncStatus(), u"On — private cloud database"_qs);

    transport->failure.reset();
    deleteCloudData();
    EXPECT_FALSE(model.privateCloudSyncEnabled());
    EXPECT_EQ(storedSetting(), false);
    EXPECT_EQ(model.privateCloudSyncStatus(), u"Cloud data deleted; sync is off"_qs);
    EXPECT_EQ(model.ecosystemMessage(),
              u"Private cloud data was deleted. Local history was not changed."_qs);
    EXPECT_EQ(model.ecosystemError(), u"Private sync is unavailable: offline"_qs);
    EXPECT_EQ(titles(model.clips()), QStringList{u"kept"_qs});
    EXPECT_EQ(takeEvents(), (std::vector<Event>{syncEvent(u"delete_data"_qs, u"failed"_qs),
                                                syncEvent(u"delete_data"_qs, u"success"_qs)}));
}

} // namespace
} // namespace pellora::viewmodeltest
