// The Ecosystem pane's rules without a window: the password each backup operation gets, when
// Export and Validate are enabled, and the import summary's rows.
#include "settings/EcosystemSettingsModel.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace pellora {
namespace {

struct PasswordCase {
    const char *name;
    QString typed;
    bool encrypts;
    bool exportEnabled;
    std::optional<QString> exported;
    std::optional<QString> validated;
};

void PrintTo(const PasswordCase &c, std::ostream *out)
{
    *out << c.name;
}

class BackupPasswordRules : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(BackupPasswordRules, ExportAndValidationAgree)
{
    const PasswordCase &c = GetParam();
    EXPECT_EQ(isExportEnabled(false, c.encrypts, c.typed), c.exportEnabled);
    EXPECT_EQ(exportPassword(c.encrypts, c.typed), c.exported);
    EXPECT_EQ(validationPassword(c.typed), c.validated);
    // Whatever encrypted a file is what a validation offers again.
    if (c.exported) {
        EXPECT_EQ(c.exported, validationPassword(c.typed));
    }
}

const QString secret = QStringLiteral("hunter2");

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupPasswordRules,
    ::testing::Values(
        PasswordCase{"EmptyWithEncryption", {}, true, false, std::nullopt, std::nullopt},
        PasswordCase{"EmptyWithoutEncryption", {}, false, true, std::nullopt, std::nullopt},
        PasswordCase{"Typed", secret, true, true, secret, secret},
        PasswordCase{"SpacesOnly", QStringLiteral("   "), true, false, std::nullopt, std::nullopt},
        PasswordCase{"LineBreaksAndTabsOnly", QStringLiteral("\t\n \r\n"), true, false,
                     std::nullopt, std::nullopt},
        PasswordCase{"SurroundingWhiteSpaceIsTrimmedForBoth", QStringLiteral("  hunter2\n"), true,
                     true, secret, secret},
        PasswordCase{"InnerSpacesStay", QStringLiteral(" a b "), true, true, QStringLiteral("a b"),
                     QStringLiteral("a b")},
        // Typed, then encryption switched off: export writes a plain file, validation still
        // offers the password.
        PasswordCase{"TypedThenEncryptionOff", secret, false, true, std::nullopt, secret},
        PasswordCase{"NonBreakingSpaceOnly", QStringLiteral("\u00a0\u2003"), true, false,
                     std::nullopt, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BackupButtons, BothWaitForARunningOperation)
{
    EXPECT_FALSE(isExportEnabled(true, false, {}));
    EXPECT_FALSE(isExportEnabled(true, true, secret));
    EXPECT_FALSE(isValidateEnabled(true));
    EXPECT_TRUE(isValidateEnabled(false));
}

TEST(SyncControls, FollowTheTransport)
{
    EXPECT_FALSE(areSyncControlsEnabled(false));
    EXPECT_TRUE(areSyncControlsEnabled(true));
}

using Rows = QList<ImportSummaryRow>;

TEST(ImportSummaryRows, AllCountsInOrderWithoutReassignment)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const BackupImportSummary summary{.archiveItemCount = 12345,
                                      .newItemCount = 12000,
                                      .duplicateItemCount = 345,
                                      .identifierCollisionCount = 0,
                                      .representationCount = 20000,
                                      .uncompressedByteCount = 1'500'000,
                                      .collectionCount = 7};
    EXPECT_EQ(importSummaryRows(summary), (Rows{{"Items in backup", "12345"},
                                                {"New items", "12000"},
                                                {"Duplicates to merge", "345"},
                                                {"Representations", "20000"},
                                                {"Uncompressed size", "1.5 MB"}}));
}

TEST(ImportSummaryRows, ReassignmentRowLastOnlyWhenSomeIdentifierIsTaken)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    BackupImportSummary summary;
    summary.identifierCollisionCount = 1;
    EXPECT_EQ(importSummaryRows(summary), (Rows{{"Items in backup", "0"},
                                                {"New items", "0"},
                                                {"Duplicates to merge", "0"},
                                                {"Representations", "0"},
                                                {"Uncompressed size", "0 bytes"},
                                                {"Identifiers to reassign", "1"}}));
    summary.identifierCollisionCount = -1; // never shown for a count below one
    EXPECT_EQ(importSummaryRows(summary).size(), 5);
}

TEST(FileSizeText, UsesDecimalUnits)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(fileSizeText(999), QStringLiteral("999 bytes"));
    EXPECT_EQ(fileSizeText(1000), QStringLiteral("1.0 kB"));
    EXPECT_EQ(fileSizeText(2'340'000'000), QStringLiteral("2.3 GB"));
}

} // namespace
} // namespace pellora
