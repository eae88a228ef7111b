#include "model/RelativePath.h"

#include "platform/json/Json.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

const QUuid clipID = QUuid(QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
const QString folder = QStringLiteral("Blobs/1B4E28BA-2FA1-11D2-883F-0016D3CCA427/");

TEST(RelativePath, ABlobPathSpellsTheClipsUpperCaseIdentifierAndThePositions)
{
    EXPECT_EQ(RelativePath::ofBlob(clipID, 0, 1).toString(), folder + QStringLiteral("0-1.blob"));
    EXPECT_EQ(RelativePath::ofBlob(clipID, 12, 3).toString(), folder + QStringLiteral("12-3.blob"));
    EXPECT_EQ(RelativePath::ofBlob(clipID, 4294967295, 0).toString(),
              folder + QStringLiteral("4294967295-0.blob"));
    // Positions past what the blob form holds are kept as text, spelt the same way.
    EXPECT_EQ(RelativePath::ofBlob(clipID, 4294967296, 0).toString(),
              folder + QStringLiteral("4294967296-0.blob"));
    EXPECT_EQ(RelativePath::ofBlob(clipID, 4294967296, 0).blobClipID(), std::nullopt);
    EXPECT_EQ(RelativePath::ofBlob(clipID, 2, 5).blobClipID(), clipID);
    EXPECT_EQ(RelativePath(folder + QStringLiteral("2-5.blob")), RelativePath::ofBlob(clipID, 2, 5));
}

// A manifest may hold any path: each one gives back exactly itself, from UTF-16 and from UTF-8;
// only the blob form's exact spelling names its clip.
TEST(RelativePath, EveryTextGivesBackItselfAndOnlyTheExactBlobFormNamesAClip)
{
    const QString lowerFolder = folder.toLower().replace(QStringLiteral("blobs/"),
                                                          QStringLiteral("Blobs/"));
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
    for (const auto &[text, namesClip] : cases) {
        SCOPED_TRACE(text.toStdString());
        const RelativePath fromText(text);
        EXPECT_EQ(fromText.toString(), text);
        RelativePath::TextBuffer buffer;
        EXPECT_EQ(fromText.text(buffer), text);
        EXPECT_EQ(fromText.isEmpty(), text.isEmpty());
        EXPECT_EQ(fromText.blobClipID(), namesClip ? std::optional(clipID) : std::nullopt);
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(RelativePath::fromUtf8(std::string_view(utf8.data(), std::size_t(utf8.size()))),
                  fromText);
    }
}

} // namespace
} // namespace pellora
