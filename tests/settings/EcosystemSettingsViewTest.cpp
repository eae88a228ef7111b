// The Ecosystem pane as a widget: the password rules on its controls, export and validation of a
// real backup through the view model's workers, the import summary, the sync controls of a build
// without a cloud container, and the outcome lines.
#include "settings/EcosystemSettingsView.h"

#include "support/EventLoop.h"
#include "viewmodel/ViewModelFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using viewmodeltest::textItem;

class EcosystemSettingsViewTest : public viewmodeltest::ViewModelTest {
protected:
    QTemporaryDir folder;
    QString exportPath = folder.filePath(QStringLiteral("Pellora Backup.pellorabackup"));
    std::optional<QString> chosenFile;
    int exportDialogs = 0;
    int importDialogs = 0;
    int deletionConfirmations = 0;
    std::unique_ptr<EcosystemSettingsView> pane;

    void makePane()
    {
        if (!viewModel)
            makeViewModel();
        EcosystemDialogs dialogs;
        dialogs.chooseExportFile = [this](QWidget *) {
            ++exportDialogs;
            return chosenFile;
        };
        dialogs.chooseImportFile = [this](QWidget *) {
            ++importDialogs;
            return chosenFile;
        };
        dialogs.confirmCloudDeletion = [this](QWidget *) {
            ++deletionConfirmations;
            return false;
        };
        pane = std::make_unique<EcosystemSettingsView>(*viewModel, dialogs);
        pane->resize(620, 700);
        pane->show();
    }

    template <typename T> T *find(const char *name) const
    {
        T *found = pane->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit *password() const { return find<QLineEdit>("backupPassword"); }
    QCheckBox *encrypt() const { return find<QCheckBox>("encryptBackup"); }
    QPushButton *exportButton() const { return find<QPushButton>("exportBackup"); }
    QPushButton *validateButton() const { return find<QPushButton>("validateImport"); }
    QWidget *summary() const { return pane->findChild<QWidget *>(QStringLiteral("importSummary")); }

    bool waitForBackupOperation()
    {
        return test::processEventsUntil(
            [this] { return !viewModel->isBackupOperationInProgress(); }, 30);
    }

    QStringList summaryValues() const
    {
        QStringList values;
        for (const QLabel *value :
             summary()->findChildren<QLabel *>(QStringLiteral("summaryValue")))
            values.append(value->text());
        return values;
    }
};

TEST_F(EcosystemSettingsViewTest, ExportNeedsAPasswordThatIsNotBlankWhileEncrypting)
{
    makePane();
    EXPECT_TRUE(encrypt()->isChecked());
    EXPECT_EQ(password()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(password()->text().isEmpty());
    EXPECT_FALSE(exportButton()->isEnabled());
    EXPECT_TRUE(validateButton()->isEnabled());

    password()->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(exportButton()->isEnabled());
    password()->setText(QStringLiteral(" s3cret "));
    EXPECT_TRUE(exportButton()->isEnabled());
    QTest::keyClick(password(), Qt::Key_Return); // does nothing
    EXPECT_EQ(exportDialogs, 0);

    password()->clear();
    encrypt()->click();
    EXPECT_TRUE(password()->isHidden());
    EXPECT_TRUE(exportButton()->isEnabled());
}

// The password that encrypted a file, typed with stray spaces at either end, opens it again:
// export and validation trim it alike.
TEST_F(EcosystemSettingsViewTest, BackupExportedWithSpacesAroundItsPasswordValidatesAgain)
{
    storeItems({textItem(QStringLiteral("alpha"), clock.now()),
                textItem(QStringLiteral("beta"), clock.now())});
    makePane();
    password()->setText(QStringLiteral("  s3cret\n"));
    chosenFile = exportPath;
    exportButton()->click();

    // Both buttons wait while the worker writes, and the spinner turns.
    EXPECT_TRUE(viewModel->isBackupOperationInProgress());
    EXPECT_FALSE(exportButton()->isEnabled());
    EXPECT_FALSE(validateButton()->isEnabled());
    EXPECT_TRUE(find<QProgressBar>("backupProgress")->isVisible());
    ASSERT_TRUE(waitForBackupOperation());
    EXPECT_FALSE(find<QProgressBar>("backupProgress")->isVisible());
    ASSERT_EQ(viewModel->ecosystemError(), std::nullopt);
    EXPECT_EQ(viewModel->ecosystemMessage(), QStringLiteral("2 clipboard items exported."));

    password()->setText(QStringLiteral("s3cret"));
    validateButton()->click();
    ASSERT_TRUE(waitForBackupOperation());
    ASSERT_EQ(viewModel->ecosystemError(), std::nullopt);
    ASSERT_NE(summary(), nullptr);
    // Both items are already in the history: nothing new, two to merge.
    EXPECT_EQ(summaryValues().mid(0, 3), (QStringList{"2", "0", "2"}));
}

TEST_F(EcosystemSettingsViewTest, WrongPasswordShowsTheErrorAndNoSummary)
{
    storeItems({textItem(QStringLiteral("alpha"), clock.now())});
    makePane();
    password()->setText(QStringLiteral("right"));
    chosenFile = exportPath;
    exportButton()->click();
    ASSERT_TRUE(waitForBackupOperation());

    password()->setText(QStringLiteral("wrong"));
    validateButton()->click();
    ASSERT_TRUE(waitForBackupOperation());
    EXPECT_EQ(summary(), nullptr);
    ASSERT_TRUE(viewModel->ecosystemError().has_value());
    const auto *error = find<QLabel>("ecosystemError.text");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), *viewModel->ecosystemError());
    EXPECT_FALSE(find<QWidget>("ecosystemMessage")->isVisible());
    // Right under the button that asked, not below every other section.
    EXPECT_TRUE(find<QWidget>("portableBackup")->isAncestorOf(error));
    EXPECT_GT(error->mapTo(pane.get(), QPoint()).y(),
              validateButton()->mapTo(pane.get(), QPoint()).y());
}

TEST_F(EcosystemSettingsViewTest, AResultShowsBesideItsControlAndScrollsIntoView)
{
    storeItems({textItem(QStringLiteral("alpha"), clock.now())});
    syncProvisioned = true;
    makePane();
    pane->resize(620, 180);
    QCoreApplication::processEvents();
    pane->ensureWidgetVisible(find<QWidget>("deleteCloudData"));
    find<QPushButton>("deleteCloudData")->click();
    viewModel->setEcosystemError(QStringLiteral("Cloud data could not be deleted."));
    auto *error = find<QWidget>("ecosystemError");
    EXPECT_TRUE(find<QWidget>("privateCloudSync")->isAncestorOf(error));

    // The user scrolls up and exports: its confirmation comes back into view.
    pane->ensureWidgetVisible(password());
    password()->setText(QStringLiteral("s3cret"));
    chosenFile = exportPath;
    exportButton()->click();
    ASSERT_TRUE(waitForBackupOperation());
    auto *message = find<QWidget>("ecosystemMessage");
    ASSERT_TRUE(message->isVisible());
    EXPECT_TRUE(find<QWidget>("portableBackup")->isAncestorOf(message));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            const QRect shown(message->mapTo(pane->viewport(), QPoint()), message->size());
            return pane->viewport()->rect().contains(shown);
        },
        5));
}

TEST_F(EcosystemSettingsViewTest, PlainExportAfterEncryptionOffAndCancelledImport)
{
    storeItems({textItem(QStringLiteral("alpha"), clock.now())});
    makePane();
    password()->setText(QStringLiteral("typed earlier"));
    encrypt()->click(); // off: the file is written without a password
    chosenFile = exportPath;
    exportButton()->click();
    ASSERT_TRUE(waitForBackupOperation());

    // Validation still offers the hidden password; a plain file opens with it all the same.
    validateButton()->click();
    ASSERT_TRUE(waitForBackupOperation());
    ASSERT_NE(summary(), nullptr) << viewModel->ecosystemError().value_or(QString()).toStdString();
    EXPECT_EQ(summaryValues().size(), 5); // no identifier to reassign

    find<QPushButton>("cancelImport")->click();
    EXPECT_EQ(viewModel->backupImportPlan(), std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(summary(), nullptr);
}

TEST_F(EcosystemSettingsViewTest, CancelledDialogsStartNothing)
{
    makePane();
    encrypt()->click();
    chosenFile.reset();
    exportButton()->click();
    validateButton()->click();
    EXPECT_EQ(exportDialogs, 1);
    EXPECT_EQ(importDialogs, 1);
    EXPECT_FALSE(viewModel->isBackupOperationInProgress());
    EXPECT_EQ(viewModel->ecosystemMessage(), std::nullopt);
}

TEST_F(EcosystemSettingsViewTest, PasswordIsWipedWhenThePaneGoes)
{
    makePane();
    password()->setText(QStringLiteral("s3cret"));
    pane->hide();
    EXPECT_TRUE(password()->text().isEmpty());
    pane->show();
    EXPECT_FALSE(exportButton()->isEnabled());
}

TEST_F(EcosystemSettingsViewTest, SyncIsUnavailableWithoutACloudContainer)
{
    makePane();
    auto *toggle = find<QCheckBox>("syncToggle");
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(find<QPushButton>("deleteCloudData")->isEnabled());
    EXPECT_EQ(find<QLabel>("syncStatus")->text(), QStringLiteral("Not available on this system"));
    const QString note = find<QLabel>("automationNote")->text();
    EXPECT_TRUE(note.contains(QStringLiteral("qen.pellora")));
    EXPECT_TRUE(note.contains(QStringLiteral("pellora --intent")));
}

// A provisioned build: the toggle asks the view model and shows only what it publishes.
TEST_F(EcosystemSettingsViewTest, ProvisionedSyncTogglesThroughTheViewModelOnly)
{
    syncProvisioned = true;
    makePane();
    auto *toggle = find<QCheckBox>("syncToggle");
    ASSERT_TRUE(toggle->isEnabled());
    toggle->click();
    EXPECT_FALSE(toggle->isChecked()); // until the view model has applied the change
    ASSERT_TRUE(test::processEventsUntil([&] { return viewModel->privateCloudSyncEnabled(); }));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(find<QLabel>("syncStatus")->text(), QStringLiteral("On — private cloud database"));

    find<QPushButton>("deleteCloudData")->click();
    EXPECT_EQ(deletionConfirmations, 1);
    EXPECT_TRUE(viewModel->privateCloudSyncEnabled()); // declined: nothing deleted
}

TEST_F(EcosystemSettingsViewTest, MessageAndErrorLinesShowTogetherMessageFirst)
{
    makePane();
    EXPECT_FALSE(find<QWidget>("ecosystemMessage")->isVisible());
    EXPECT_FALSE(find<QWidget>("ecosystemError")->isVisible());
    viewModel->setEcosystemMessage(QStringLiteral("Done."));
    viewModel->setEcosystemError(QStringLiteral("Failed."));
    auto *message = find<QWidget>("ecosystemMessage");
    auto *error = find<QWidget>("ecosystemError");
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_LT(message->y(), error->y());
}

} // namespace
} // namespace pellora
