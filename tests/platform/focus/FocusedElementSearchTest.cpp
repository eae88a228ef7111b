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

    std::optional<AccessibleRef> find(qint64 frontmost, const QString &title = {})
    {
        return findFrontmostFocusedElement(tree, {frontmost, title}, {});
    }
};

TEST_F(FocusedElementSearchTest, AFocusedElementOfABackgroundApplicationIsNeverTheAnswer)
{
    // The editor's field still says it is focused, but the vault's window is in front, and its
    // toolkit shows no focused element: no answer, so the caller fails closed.
    tree.statesOf[tree.key(tree.editorWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.editorField)] = atspi::focusedState;
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    EXPECT_EQ(find(200), std::nullopt);
    // The editor in front: its field.
    EXPECT_EQ(find(100), tree.editorField);
}

TEST_F(FocusedElementSearchTest, OnlyTheFrontmostApplicationIsSearched)
{
    tree.statesOf[tree.key(tree.editorField)] = atspi::focusedState;
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.vaultField)] = atspi::focusedState;
    EXPECT_EQ(find(200), tree.vaultField);
    // Only the frontmost application is searched.
    for (const AccessibleRef &element : tree.visited)
        EXPECT_NE(element.service, ":1.10") << element.path.toStdString();
}

TEST_F(FocusedElementSearchTest, TheApplicationIsAskedAgainEveryTime)
{
    // Nothing found before is taken again: the field that no longer says it is focused is not
    // the answer, however recently it was.
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.vaultField)] = atspi::focusedState;
    EXPECT_EQ(find(200), tree.vaultField);
    tree.statesOf[tree.key(tree.vaultField)] = 0;
    tree.visited.clear();
    EXPECT_EQ(find(200), std::nullopt);
    EXPECT_FALSE(tree.visited.empty());
}

TEST_F(FocusedElementSearchTest, AnApplicationThatSearchesItselfIsAskedOnce)
{
    // The window's application finds its focused element itself: nothing below the window is
    // walked, and the answer is the one it gives, even where a walk would find another.
    const AccessibleRef password{":1.20", "/password"};
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.vaultField)] = atspi::focusedState;
    tree.focusedWithinOf[tree.key(tree.vaultWindow)] = {password};
    tree.visited.clear();
    EXPECT_EQ(find(200), password);
    for (const AccessibleRef &element : tree.visited)
        EXPECT_NE(element, tree.vaultWindow) << "the window's children were walked";
    tree.focusedWithinOf[tree.key(tree.vaultWindow)] = {};
    EXPECT_EQ(find(200), std::nullopt);
}

TEST_F(FocusedElementSearchTest, TwoFocusedElementsAreNoAnswer)
{
    // A focus on its way from the user field to the password field: both say they are focused
    // for a moment. Either may be where the next key lands.
    const AccessibleRef password{":1.20", "/password"};
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    tree.focusedWithinOf[tree.key(tree.vaultWindow)] = {tree.vaultField, password};
    EXPECT_EQ(find(200), std::nullopt);
    // Two active windows with one each.
    tree.focusedWithinOf[tree.key(tree.vaultWindow)] = {password};
    const AccessibleRef dialog{":1.20", "/dialog"};
    tree.childrenOf[tree.key(tree.vault)] = {tree.vaultWindow, dialog};
    tree.statesOf[tree.key(dialog)] = atspi::activeState;
    tree.focusedWithinOf[tree.key(dialog)] = {tree.vaultField};
    EXPECT_EQ(find(200), std::nullopt);
    tree.focusedWithinOf[tree.key(dialog)] = {};
    EXPECT_EQ(find(200), password);
}

TEST_F(FocusedElementSearchTest, AnElementHoldingTheFocusedOneIsNotASecond)
{
    // LibreOffice started on a document: the pane around the document keeps saying it is
    // focused while the paragraph takes the keys. The window may say so too.
    const AccessibleRef pane{":1.20", "/pane"};
    const AccessibleRef document{":1.20", "/document"};
    const AccessibleRef paragraph{":1.20", "/paragraph"};
    tree.parentOf[tree.key(paragraph)] = document;
    tree.parentOf[tree.key(document)] = pane;
    tree.parentOf[tree.key(pane)] = tree.vaultWindow;
    tree.parentOf[tree.key(tree.vaultField)] = pane;
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState | atspi::focusedState;
    tree.focusedWithinOf[tree.key(tree.vaultWindow)] = {pane, paragraph};
    EXPECT_EQ(find(200), paragraph);
    tree.focusedWithinOf[tree.key(tree.vaultWindow)] = {paragraph, pane};
    EXPECT_EQ(find(200), paragraph) << "whatever order the application gives them in";
    tree.focusedWithinOf[tree.key(tree.vaultWindow)] = {};
    EXPECT_EQ(find(200), tree.vaultWindow);

    const struct {
        const char *what;
        std::vector<AccessibleRef> focused;
    } ambiguous[] = {
        {"two in the pane, neither holding the other", {tree.vaultField, paragraph}},
        {"a third beside the pane and its paragraph", {pane, paragraph, tree.vaultField}},
        {"as many as were asked for", {pane, document, paragraph}},
    };
    for (const auto &[what, focused] : ambiguous) {
        tree.focusedWithinOf[tree.key(tree.vaultWindow)] = focused;
        EXPECT_EQ(find(200), std::nullopt) << what;
    }
    // A parent that cannot be read holds nothing.
    tree.focusedWithinOf[tree.key(tree.vaultWindow)] = {pane, paragraph};
    tree.parentOf.erase(tree.key(document));
    EXPECT_EQ(find(200), std::nullopt);
}

TEST_F(FocusedElementSearchTest, TypedTextShowsOnlyInTheFieldThatTookIt)
{
    tree.textBeforeCaretOf[tree.key(tree.vaultField)] = QStringLiteral("Dear zsig ");
    EXPECT_TRUE(showsTypedText(tree, tree.vaultField, QStringLiteral("zsig "), 100));
    tree.textBeforeCaretOf[tree.key(tree.vaultField)] = QStringLiteral("Zsig ");
    EXPECT_TRUE(showsTypedText(tree, tree.vaultField, QStringLiteral("zsig "), 100))
        << "capitalised as a sentence's first word";
    // The ending went elsewhere: the field shows the word without it.
    tree.textBeforeCaretOf[tree.key(tree.vaultField)] = QStringLiteral("Dear zsig");
    EXPECT_FALSE(showsTypedText(tree, tree.vaultField, QStringLiteral("zsig "), 100));
    // Characters beyond the first plane count once, as the accessibility bus counts them.
    tree.textBeforeCaretOf[tree.key(tree.vaultField)] = QStringLiteral("x\U0001F600 ");
    EXPECT_TRUE(showsTypedText(tree, tree.vaultField, QStringLiteral("\U0001F600 "), 100));
    EXPECT_FALSE(showsTypedText(tree, tree.editorField, QStringLiteral("zsig "), 100))
        << "a field without text to read";
}

TEST_F(FocusedElementSearchTest, AnApplicationWhoseProcessIsUnknownDoesNotCount)
{
    tree.processes.remove(":1.20");
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.vaultField)] = atspi::focusedState;
    EXPECT_EQ(find(200), std::nullopt);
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
    EXPECT_EQ(findFrontmostFocusedElement(tree, {200, {}}, limits), paragraph);

    // The menu opened: its items show, and the focused one is the answer.
    tree.statesOf[tree.key(menu)] = atspi::showingState;
    tree.statesOf[tree.key(items.front())] = atspi::showingState | atspi::focusedState;
    EXPECT_EQ(findFrontmostFocusedElement(tree, {200, {}}, limits), items.front());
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
    EXPECT_EQ(find(200), tree.vaultField);
    // A focused element in each: which window is in front cannot be told, unless the window
    // in front is titled as only one of them is named.
    tree.statesOf[tree.key(popupField)] = atspi::showingState | atspi::focusedState;
    EXPECT_EQ(find(200), std::nullopt);
    tree.namesOf[tree.key(popup)] = QStringLiteral("Sign in - Chromium");
    tree.namesOf[tree.key(tree.vaultWindow)] = QStringLiteral("Notes - Chromium");
    EXPECT_EQ(find(200, QStringLiteral("Notes - Chromium")), tree.vaultField);
    EXPECT_EQ(find(200, QStringLiteral("Sign in - Chromium")), popupField);
    tree.namesOf[tree.key(popup)] = QStringLiteral("Notes - Chromium");
    EXPECT_EQ(find(200, QStringLiteral("Notes - Chromium")), std::nullopt);
    // A window marked active is taken at its word.
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::showingState | atspi::activeState;
    EXPECT_EQ(find(200), tree.vaultField);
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
    EXPECT_EQ(findFrontmostFocusedElement(tree, {200, {}}, {.elementBudget = 100}),
              std::nullopt);
}

} // namespace
} // namespace pellora
