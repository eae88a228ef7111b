// Which element counts as focused: only one of the application that owns the frontmost
// window, over a made-up accessibility tree.
#include "platform/focus/FocusedElementSearch.h"

#include "platform/focus/FakeAccessibleTree.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

class FocusedElementSearchTest : public ::testing::Test {
protected:
    FakeAccessibleTree tree;

    std::optional<AccessibleRef> find(const std::optional<AccessibleRef> &lastFound,
                                      qint64 frontmost, const QString &title = {})
    {
        std::optional<LastFoundElement> last;
        if (lastFound)
            last = LastFoundElement{*lastFound, 0};
        return findFrontmostFocusedElement(tree, last, {frontmost, title}, {});
    }
};

TEST_F(FocusedElementSearchTest, AFocusedElementOfABackgroundApplicationIsNeverTheAnswer)
{
    // The editor's field still says it is focused, but the vault's window is in front, and its
    // toolkit shows no focused element: no answer, so the caller fails closed.
    tree.statesOf[tree.key(tree.editorWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.editorField)] = atspi::focusedState;
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    EXPECT_EQ(find(tree.editorField, 200), std::nullopt);
    EXPECT_EQ(find(std::nullopt, 200), std::nullopt);
    // The editor in front: its field, as found last and by a search alike.
    EXPECT_EQ(find(tree.editorField, 100), tree.editorField);
    EXPECT_EQ(find(std::nullopt, 100), tree.editorField);
}

TEST_F(FocusedElementSearchTest, TheFrontmostApplicationsFieldWinsOverTheElementFoundLast)
{
    tree.statesOf[tree.key(tree.editorField)] = atspi::focusedState;
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.vaultField)] = atspi::focusedState;
    EXPECT_EQ(find(tree.editorField, 200), tree.vaultField);
    // Only the frontmost application is searched.
    for (const AccessibleRef &element : tree.visited)
        EXPECT_NE(element.service, ":1.10") << element.path.toStdString();
}

TEST_F(FocusedElementSearchTest, TheElementFoundLastIsTakenOnlyWhileItSaysFocused)
{
    tree.statesOf[tree.key(tree.vaultField)] = atspi::focusedState;
    EXPECT_EQ(find(tree.vaultField, 200), tree.vaultField);
    EXPECT_TRUE(tree.visited.empty()) << "no search needed";
    tree.statesOf[tree.key(tree.vaultField)] = 0;
    EXPECT_EQ(find(tree.vaultField, 200), std::nullopt);
}

TEST_F(FocusedElementSearchTest, AnApplicationWhoseProcessIsUnknownDoesNotCount)
{
    tree.processes.remove(":1.20");
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.vaultField)] = atspi::focusedState;
    EXPECT_EQ(find(tree.vaultField, 200), std::nullopt);
}

TEST_F(FocusedElementSearchTest, HiddenBranchesAreNotWalked)
{
    // Writer's window: a menu bar whose closed menus hold far more items than the search may
    // look at, ahead of the document with the focused paragraph.
    const AccessibleRef menuBar{":1.20", "/menubar"};
    const AccessibleRef menu{":1.20", "/menu"};
    const AccessibleRef document{":1.20", "/document"};
    const AccessibleRef paragraph{":1.20", "/paragraph"};
    tree.childrenOf[tree.key(tree.vaultWindow)] = {menuBar, document};
    tree.childrenOf[tree.key(menuBar)] = {menu};
    std::vector<AccessibleRef> items;
    for (int i = 0; i < 5000; ++i)
        items.push_back({":1.20", QStringLiteral("/item/%1").arg(i)});
    tree.childrenOf[tree.key(menu)] = items;
    tree.childrenOf[tree.key(document)] = {paragraph};
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState | atspi::showingState;
    for (const AccessibleRef &shown : {menuBar, menu, document})
        tree.statesOf[tree.key(shown)] = atspi::showingState;
    tree.statesOf[tree.key(paragraph)] = atspi::showingState | atspi::focusedState;
    // An item that says it is focused in a menu that is closed: not looked at.
    tree.statesOf[tree.key(items.front())] = atspi::focusedState;
    tree.statesOf[tree.key(menu)] = 0;
    const FocusedElementSearchLimits limits{.elementBudget = 100};
    EXPECT_EQ(findFrontmostFocusedElement(tree, std::nullopt, {200, {}}, limits), paragraph);

    // The menu opened: its items show, and the focused one is the answer.
    tree.statesOf[tree.key(menu)] = atspi::showingState;
    tree.statesOf[tree.key(items.front())] = atspi::showingState | atspi::focusedState;
    EXPECT_EQ(findFrontmostFocusedElement(tree, std::nullopt, {200, {}}, limits), items.front());
}

TEST_F(FocusedElementSearchTest, AnApplicationThatMarksNoWindowActiveAnswersOnlyWhenItIsClear)
{
    // Chromium: a browser window and a pop-up, both showing, neither marked active.
    const AccessibleRef popup{":1.20", "/popup"};
    const AccessibleRef popupField{":1.20", "/popup/field"};
    tree.childrenOf[tree.key(tree.vault)] = {popup, tree.vaultWindow};
    tree.childrenOf[tree.key(popup)] = {popupField};
    for (const AccessibleRef &shown : {popup, tree.vaultWindow, popupField})
        tree.statesOf[tree.key(shown)] = atspi::showingState;
    tree.statesOf[tree.key(tree.vaultField)] = atspi::showingState | atspi::focusedState;
    EXPECT_EQ(find(std::nullopt, 200), tree.vaultField);
    // A focused element in each: which window is in front cannot be told, unless the window
    // in front is titled as only one of them is named.
    tree.statesOf[tree.key(popupField)] = atspi::showingState | atspi::focusedState;
    EXPECT_EQ(find(std::nullopt, 200), std::nullopt);
    // Nor is the element found in one of them taken again with another one in front.
    const FrontmostWindow browserInFront{200, {}, 0x600001};
    EXPECT_EQ(findFrontmostFocusedElement(tree, LastFoundElement{popupField, 0x600002},
                                          browserInFront, {}),
              std::nullopt);
    EXPECT_EQ(findFrontmostFocusedElement(tree, LastFoundElement{popupField, 0x600001},
                                          browserInFront, {}),
              popupField);
    tree.namesOf[tree.key(popup)] = QStringLiteral("Sign in - Chromium");
    tree.namesOf[tree.key(tree.vaultWindow)] = QStringLiteral("Notes - Chromium");
    EXPECT_EQ(find(std::nullopt, 200, QStringLiteral("Notes - Chromium")), tree.vaultField);
    EXPECT_EQ(find(std::nullopt, 200, QStringLiteral("Sign in - Chromium")), popupField);
    tree.namesOf[tree.key(popup)] = QStringLiteral("Notes - Chromium");
    EXPECT_EQ(find(std::nullopt, 200, QStringLiteral("Notes - Chromium")), std::nullopt);
    // A window marked active is taken at its word.
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::showingState | atspi::activeState;
    EXPECT_EQ(find(std::nullopt, 200), tree.vaultField);
}

TEST_F(FocusedElementSearchTest, TheSearchStaysWithinItsElementBudget)
{
    // A window with an endless supply of unfocused children.
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    std::vector<AccessibleRef> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back({":1.20", QStringLiteral("/many/%1").arg(i)});
    tree.childrenOf[tree.key(tree.vaultWindow)] = many;
    tree.statesOf[tree.key(many.back())] = atspi::focusedState;
    EXPECT_EQ(findFrontmostFocusedElement(tree, std::nullopt, {200, {}}, {.elementBudget = 100}),
              std::nullopt);
}

} // namespace
} // namespace pellora
