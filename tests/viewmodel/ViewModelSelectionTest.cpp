// The selected item, keeping the selection inside the visible list, and the actions the
// selected item offers.
#include "viewmodel/ViewModelFixture.h"

#include "platform/pasteboard/PasteboardType.h"

#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

using Action = ClipboardItemAction;

ClipboardItem itemWithPayloads(const QList<ClipboardPayloadItem> &payloads, Date date,
                               ClipboardItem::Kind kind = ClipboardItem::Kind::text)
{
    return ClipboardItem({.id = QUuid::createUuid(),
                          .createdAt = date,
                          .kind = kind,
                          .title = u"item"_qs,
                          .items = payloads});
}

ClipboardPayloadItem textPayload(const QString &text)
{
    return ClipboardPayloadItem({ClipboardRepresentation(PasteboardType::string, text.toUtf8())});
}

class ViewModelSelectionTest : public ViewModelTest {
protected:
    // Shows exactly this item and selects it.
    void showOnly(ViewModel &model, const ClipboardItem &item)
    {
        model.setClips({item});
        model.refreshVisibleClips(item.id());
    }
};

TEST_F(ViewModelSelectionTest, AnEmptyListSelectsNothing)
{
    ViewModel &model = makeViewModel();
    model.setSelectedClipIndex(3);
    model.setSelectedActionIndex(2);
    model.clampSelection();
    EXPECT_EQ(model.selectedClipIndex(), 0);
    EXPECT_FALSE(model.selectedClip());
    EXPECT_TRUE(model.availableActions().isEmpty());
    EXPECT_FALSE(model.selectedAction());
}

TEST_F(ViewModelSelectionTest, ClampingKeepsTheIndexInsideTheListAndAlwaysAssigns)
{
    ViewModel &model = makeViewModel();
    model.setClips({textItem(u"a"_qs, clock.now()), textItem(u"b"_qs, clock.now().adding(-1))});
    model.refreshVisibleClips();
    int assignments = 0;
    QObject::connect(&model, &ViewModel::selectedClipIndexChanged, [&] { ++assignments; });
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {99, 1}, {-1, -1}};
    for (const auto &[index, clamped] : cases) {
        model.setSelectedClipIndex(index);
        assignments = 0;
        model.clampSelection();
        EXPECT_EQ(model.selectedClipIndex(), clamped) << index;
        EXPECT_EQ(assignments, 1);
    }
    // A negative index is kept by clamping but selects nothing.
    EXPECT_FALSE(model.selectedClip());
}

TEST_F(ViewModelSelectionTest, AvailableActionsFollowTheSelectedItem)
{
    const QString missingFile = fileSystem.path(u"gone.txt"_qs);
    const QString presentFile = fileSystem.path(u"here.txt"_qs);
    fileSystem.writeFileAtomically(presentFile, "x");
    struct Case {
        const char *name;
        ClipboardItem item;
        QList<Action> actions;
    };
    const Date now = clock.now();
    const Case cases[] = {
        {"plain text",
         textItem(u"hello"_qs, now),
         {Action::paste, Action::pastePlainText, Action::copy, Action::preview, Action::edit,
          Action::addToQueue, Action::transform, Action::convertToSnippet, Action::togglePin,
          Action::deleteItem}},
        {"web address",
         textItem(u"  https://example.org/a \n"_qs, now),
         {Action::paste, Action::pastePlainText, Action::copy, Action::preview, Action::edit,
          Action::addToQueue, Action::transform, Action::convertToSnippet, Action::togglePin,
          Action::openURL, Action::deleteItem}},
        {"web address in two payload items",
         itemWithPayloads({textPayload(u"https://example.org"_qs),
                           textPayload(u"https://example.com"_qs)},
                          now),
         {Action::paste, Action::pastePlainText, Action::copy, Action::preview, Action::edit,
          Action::addToQueue, Action::transform, Action::convertToSnippet, Action::togglePin,
          Action::deleteItem}},
        {"image",
         imageItem(u"shot"_qs, now),
         {Action::paste, Action::copy, Action::preview, Action::edit, Action::addToQueue,
          Action::togglePin, Action::deleteItem}},
    };
    ViewModel &model = makeViewModel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showOnly(model, c.item);
        EXPECT_EQ(model.availableActions(), c.actions);
    }

    // A referenced file that is gone: nothing that writes the item, but reveal stays.
    const ClipboardItem files = itemWithPayloads(
        {ClipboardPayloadItem({ClipboardRepresentation(
             PasteboardType::fileURL, QUrl::fromLocalFile(presentFile).toEncoded())}),
         ClipboardPayloadItem({ClipboardRepresentation(
             PasteboardType::fileURL, QUrl::fromLocalFile(missingFile).toEncoded())})},
        now, ClipboardItem::Kind::file);
    showOnly(model, files);
    const QList<Action> actions = model.availableActions();
    for (Action absent : {Action::paste, Action::pastePlainText, Action::copy, Action::addToQueue})
        EXPECT_FALSE(actions.contains(absent)) << rawValue(absent).toStdString();
    for (Action present : {Action::preview, Action::edit, Action::togglePin,
                           Action::revealInFileManager, Action::deleteItem})
        EXPECT_TRUE(actions.contains(present)) << rawValue(present).toStdString();
}

TEST_F(ViewModelSelectionTest, SelectedActionIsTheEntryAtTheActionIndex)
{
    ViewModel &model = makeViewModel();
    showOnly(model, imageItem(u"shot"_qs, clock.now()));
    const std::pair<int, std::optional<Action>> cases[] = {
        {0, Action::paste}, {3, Action::edit}, {6, Action::deleteItem},
        {7, std::nullopt},  {-1, std::nullopt},
    };
    for (const auto &[index, action] : cases) {
        model.setSelectedActionIndex(index);
        EXPECT_EQ(model.selectedAction(), action) << index;
    }
}

} // namespace
} // namespace pellora::viewmodeltest
