#include "model/ClipboardItemAction.h"
#include "platform/pasteboard/PasteboardType.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {
namespace {

using Action = ClipboardItemAction;

ClipboardItem itemWith(QList<ClipboardPayloadItem> payload)
{
    ClipboardItem::Fields fields;
    fields.id = QUuid::createUuid();
    fields.createdAt = Date::fromSecondsSinceReferenceDate(800000000);
    fields.title = QStringLiteral("Item");
    fields.items = std::move(payload);
    return ClipboardItem(std::move(fields));
}

ClipboardPayloadItem payload(const QString &type, const QByteArray &bytes)
{
    return ClipboardPayloadItem({ClipboardRepresentation(type, bytes)});
}

ClipboardPayloadItem fileURLPayload(const QString &path)
{
    return payload(PasteboardType::fileURL, QUrl::fromLocalFile(path).toEncoded());
}

// The actions available for an item, in menu order.
QList<Action> availableActions(const ClipboardItem &item)
{
    QList<Action> actions;
    for (Action action : allClipboardItemActions) {
        if (isAvailable(action, item))
            actions.append(action);
    }
    return actions;
}

TEST(ClipboardItemActionTest, RawValuesTitlesAndSymbols)
{
    struct Row {
        Action action;
        const char *raw;
        const char *title;
        const char *symbol;
    };
    const Row rows[] = {
        {Action::paste, "paste", "Paste", "arrow.down.doc"},
        {Action::pastePlainText, "pastePlainText", "Paste as Plain Text", "textformat"},
        {Action::copy, "copy", "Copy Without Pasting", "doc.on.doc"},
        {Action::preview, "preview", "Preview", "eye"},
        {Action::edit, "edit", "Edit Details", "pencil"},
        {Action::copyRecognizedText, "copyRecognizedText", "Copy Recognized Text",
         "text.viewfinder"},
        {Action::addToQueue, "addToQueue", "Add to Paste Queue", "text.append"},
        {Action::transform, "transform", "Transform Text\u2026", "wand.and.stars"},
        {Action::convertToSnippet, "convertToSnippet", "Convert to Snippet\u2026",
         "text.badge.star"},
        {Action::togglePin, "togglePin", "Pin", "pin"},
        {Action::openURL, "openURL", "Open URL", "safari"},
        {Action::revealInFileManager, "revealInFileManager", "Reveal in File Manager", "folder"},
        {Action::deleteItem, "delete", "Delete", "trash"},
    };
    ASSERT_EQ(std::size(rows), allClipboardItemActions.size());
    const ClipboardItem item = itemWith({});
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row &row = rows[i];
        EXPECT_EQ(allClipboardItemActions[i], row.action);
        EXPECT_EQ(rawValue(row.action), row.raw);
        EXPECT_EQ(clipboardItemActionFromRawValue(QString::fromLatin1(row.raw)), row.action);
        EXPECT_EQ(menuTitle(row.action, item), QString::fromUtf8(row.title));
        EXPECT_EQ(systemImageName(row.action), row.symbol);
        EXPECT_FALSE(iconName(row.action).isEmpty());
    }
    EXPECT_EQ(clipboardItemActionFromRawValue(u"TogglePin"), std::nullopt);
    EXPECT_EQ(clipboardItemActionFromRawValue(u"Pin"), std::nullopt);
    EXPECT_EQ(clipboardItemActionFromRawValue(u"deleteItem"), std::nullopt);
}

TEST(ClipboardItemActionTest, PinAndSnippetTitlesFollowTheItem)
{
    const ClipboardItem plain = itemWith({payload(PasteboardType::string, "text")});
    SnippetDefinition snippet;
    snippet.templateText = QStringLiteral("Hello {{cursor}}");
    const ClipboardItem pinnedSnippet = [&] {
        ClipboardItem::Fields fields = plain.fields();
        fields.isPinned = true;
        fields.snippet = snippet;
        fields.searchIndex.reset();
        return ClipboardItem(fields);
    }();
    EXPECT_EQ(menuTitle(Action::togglePin, pinnedSnippet), "Unpin");
    EXPECT_EQ(menuTitle(Action::convertToSnippet, pinnedSnippet), "Edit Snippet\u2026");
    EXPECT_EQ(menuTitle(Action::togglePin, plain), "Pin");
    EXPECT_EQ(menuTitle(Action::convertToSnippet, plain), "Convert to Snippet\u2026");
    EXPECT_EQ(systemImageName(Action::togglePin), "pin");
}

TEST(ClipboardItemActionTest, AvailabilityFollowsTheItemsContent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = folder.filePath("present.txt");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = folder.filePath("gone.txt");

    const QList<Action> always = {Action::preview, Action::edit, Action::togglePin,
                                  Action::deleteItem};
    auto with = [&](QList<Action> extra) {
        QList<Action> all = extra + always;
        std::sort(all.begin(), all.end());
        return all;
    };

    struct Case {
        const char *name;
        ClipboardItem item;
        QList<Action> expected;
    };
    const Case cases[] = {
        {"text", itemWith({payload(PasteboardType::string, "hello")}),
         with({Action::paste, Action::pastePlainText, Action::copy, Action::addToQueue,
               Action::transform, Action::convertToSnippet})},
        {"web address", itemWith({payload(PasteboardType::string, " https://example.org/a \n")}),
         with({Action::paste, Action::pastePlainText, Action::copy, Action::addToQueue,
               Action::transform, Action::convertToSnippet, Action::openURL})},
        {"present file", itemWith({fileURLPayload(existing)}),
         with({Action::paste, Action::copy, Action::addToQueue, Action::revealInFileManager})},
        // A missing file blocks everything that writes the item back, not revealing it.
        {"missing file", itemWith({fileURLPayload(existing), fileURLPayload(missing)}),
         with({Action::revealInFileManager})},
        {"image only", itemWith({payload(PasteboardType::png, QByteArray("\x89PNG", 4))}),
         with({Action::paste, Action::copy, Action::addToQueue})},
        {"html", itemWith({payload(PasteboardType::html, "<b>bold</b>")}),
         with({Action::paste, Action::pastePlainText, Action::copy, Action::addToQueue,
               Action::transform, Action::convertToSnippet})},
        // The image payload item has no text, so the item has none; its HTML still counts.
        {"html beside an image",
         itemWith({payload(PasteboardType::html, "<b>bold</b>"),
                   payload(PasteboardType::png, QByteArray("\x89PNG", 4))}),
         with({Action::paste, Action::copy, Action::addToQueue, Action::transform,
               Action::convertToSnippet})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(availableActions(c.item), c.expected) << c.name;

    const ClipboardItem image = itemWith({payload(PasteboardType::png, "png")});
    EXPECT_FALSE(isAvailable(Action::copyRecognizedText, image));
    EXPECT_TRUE(isAvailable(Action::copyRecognizedText, image.updatingImageAnalysis("", {})));
}

} // namespace
} // namespace pellora
