#include "model/RelativePath.h"

#include "model/SpelledTextChecks.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

const QUuid clipID = QUuid(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
const QString folder = QStringLiteral("Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/");

TEST(RelativePath, ABlobPathSpellsTheClipsUpperCaseIdentifierAndThePositions)
{
    EXPECT_EQ(blobRelativePath(clipID, 0, 1).toString(), folder + QStringLiteral("0-1.blob"));
    EXPECT_EQ(blobRelativePath(clipID, 12, 3).toString(), folder + QStringLiteral("12-3.blob"));
    EXPECT_EQ(blobRelativePath(clipID, 4294967295, 0).toString(),
              folder + QStringLiteral("4294967295-0.blob"));
    // Positions past what the blob form holds are kept as text, spelt the same way.
    EXPECT_EQ(blobRelativePath(clipID, 4294967296, 0).toString(),
              folder + QStringLiteral("4294967296-0.blob"));
    EXPECT_EQ(blobClipID(blobRelativePath(clipID, 4294967296, 0)), std::nullopt);
    EXPECT_EQ(blobClipID(blobRelativePath(clipID, 2, 5)), clipID);
    EXPECT_EQ(RelativePath(folder + QStringLiteral("2-5.blob")), blobRelativePath(clipID, 2, 5));
}

// A manifest may hold any path: each one gives back exactly itself, from UTF-16 and from UTF-8;
// only the blob form's exact spelling names its clip.
TEST(RelativePath, EveryTextGivesBackItselfAndOnlyTheExactBlobFormNamesAClip)
{
    const QString lowerFolder =
        folder.toLower().replace(QStringLiteral("blobs/"), QStringLiteral("Blobs/"));
    const struct {
        QString text;
        bool namesClip;
    } cases[] = {
        {folder + QStringLiteral("0-0.blob"), true},
        {folder + QStringLiteral("10-4294967295.blob"), true},
        {lowerFolder + QStringLiteral("0-0.blob"), false},
        {folder + QStringLiteral("00-0.blob"), false},
        {folder + QStringLiteral("0-01.blob"), false},
        {folder + QStringLiteral("4294967296-0.blob"), false},
        {folder + QStringLiteral("-0.blob"), false},
        {folder + QStringLiteral("0-0.blob/"), false},
        {folder + QStringLiteral("0-0.blo"), false},
        {folder + QStringLiteral("0_0.blob"), false},
        {folder + QStringLiteral("../0-0.blob"), false},
        {QStringLiteral("blobs/") + folder.mid(6) + QStringLiteral("0-0.blob"), false},
        {QStringLiteral("Blobs/1B4E28BA2FA1-11D2-883F-0016D3CCA427/0-0.blob"), false},
        {folder + QStringLiteral("0-0.blob") + QChar::Null, false},
        {folder + QStringLiteral("0-\u0660.blob"), false},
        {QStringLiteral("Blobs"), false},
        {QString(), false},
    };
    QList<QString> texts;
    for (const auto &[text, namesClip] : cases) {
        texts.append(text);
        EXPECT_EQ(blobClipID(RelativePath(text)), namesClip ? std::optional(clipID) : std::nullopt)
            << text.toStdString();
    }
    spelledtext::expectEachTextGivesBackItself<RelativePath>(texts);
}

} // namespace
} // namespace pellora
