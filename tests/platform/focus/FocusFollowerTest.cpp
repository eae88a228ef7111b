// Which "focused" announcements are moves to another field, over a made-up accessibility tree
// laid out as LibreOffice Writer shows its window, fed the announcements Writer makes.
#include "platform/focus/FocusFollower.h"

#include "platform/focus/FakeAccessibleTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

constexpr uint rootPaneRole = 46;
constexpr uint pushButtonRole = 43;

class FocusFollowerTest : public ::testing::Test {
protected:
    // Writer's window: its root pane, a document of two paragraphs and a heading, a second
    // document (a comment, say), a toolbar button and a password field of a dialog.
    const AccessibleRef rootPane{":1.30", "/1323"};
    const AccessibleRef document{":1.30", "/2300"};
    const AccessibleRef firstParagraph{":1.30", "/2351"};
    const AccessibleRef secondParagraph{":1.30", "/2352"};
    const AccessibleRef heading{":1.30", "/2353"};
    const AccessibleRef comment{":1.30", "/2400"};
    const AccessibleRef commentParagraph{":1.30", "/2401"};
    const AccessibleRef button{":1.30", "/2373"};
    const AccessibleRef password{":1.30", "/2500"};

    FocusFollowerTest()
    {
        const auto place = [&](const AccessibleRef &element, uint role,
                               std::optional<AccessibleRef> parent = std::nullopt) {
            tree.rolesOf[tree.key(element)] = role;
            if (parent)
                tree.parentOf[tree.key(element)] = *parent;
        };
        place(rootPane, rootPaneRole);
        place(document, atspi::documentTextRole, rootPane);
        place(firstParagraph, atspi::paragraphRole, document);
        place(secondParagraph, atspi::paragraphRole, document);
        place(heading, atspi::headingRole, document);
        place(comment, atspi::documentTextRole, rootPane);
        place(commentParagraph, atspi::paragraphRole, comment);
        place(button, pushButtonRole, rootPane);
        place(password, atspi::passwordTextRole, rootPane);
    }

    // The element takes the focus, as its state then says, and is announced.
    void focus(const AccessibleRef &element)
    {
        for (auto &[key, states] : tree.statesOf)
            states = states.value_or(0) & ~atspi::focusedState;
        tree.statesOf[tree.key(element)] = atspi::focusedState;
        follower.focusChanged(tree, element, true);
    }

    FakeAccessibleTree tree;
    FocusFollower follower;
};

TEST_F(FocusFollowerTest, WhatWriterAnnouncesWhileTheCaretStaysInTheDocumentMovesNothing)
{
    focus(firstParagraph);
    ASSERT_EQ(follower.moves(), 1u) << "the first field heard of";
    struct Step {
        const char *what;
        AccessibleRef element;
        bool focused;
    };
    // Its window activated, or its tree first walked: the root pane, which never shows the
    // focused state, then the paragraph again. Return: the caret's paragraph loses the focus
    // and the new one gains it, with the root pane in between.
    const std::vector<Step> steps{
        {"root pane", rootPane, true},
        {"paragraph again", firstParagraph, true},
        {"old paragraph lost", firstParagraph, false},
        {"new paragraph", secondParagraph, true},
        {"root pane", rootPane, true},
        {"new paragraph again", secondParagraph, true},
    };
    tree.statesOf[tree.key(firstParagraph)] = atspi::focusedState;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.element == secondParagraph) {
            tree.statesOf[tree.key(firstParagraph)] = 0;
            tree.statesOf[tree.key(secondParagraph)] = atspi::focusedState;
        }
        follower.focusChanged(tree, step.element, step.focused);
        EXPECT_EQ(follower.moves(), 1u);
    }
    EXPECT_EQ(follower.lastFocused(), secondParagraph) << "the pane never holds the focus";
    focus(heading);
    EXPECT_EQ(follower.moves(), 1u) << "a heading of the same document";
}

TEST_F(FocusFollowerTest, EveryOtherFieldIsAMove)
{
    focus(firstParagraph);
    const std::vector<AccessibleRef> fields{password,        firstParagraph, commentParagraph,
                                            secondParagraph, button,         firstParagraph};
    quint64 expected = follower.moves();
    for (const AccessibleRef &field : fields) {
        SCOPED_TRACE(field.path.toStdString());
        focus(field);
        EXPECT_EQ(follower.moves(), ++expected);
        EXPECT_EQ(follower.lastFocused(), field);
    }
}

TEST_F(FocusFollowerTest, AnElementWhoseStateCannotBeReadIsTakenAtItsWordAsAMove)
{
    focus(firstParagraph);
    tree.statesOf[tree.key(secondParagraph)] = std::nullopt;
    follower.focusChanged(tree, secondParagraph, true);
    EXPECT_EQ(follower.moves(), 2u);
    EXPECT_EQ(follower.lastFocused(), secondParagraph);
    // Which field it was is not known: the paragraph it may have left is a move again.
    focus(firstParagraph);
    EXPECT_EQ(follower.moves(), 3u);
}

TEST_F(FocusFollowerTest, AnElementTheSearchFoundIsNoMoveWhenAnnouncedLate)
{
    // The first walk of Writer's tree finds the paragraph; Writer announces it only then.
    tree.statesOf[tree.key(firstParagraph)] = atspi::focusedState;
    follower.foundFocused(tree, firstParagraph);
    follower.focusChanged(tree, rootPane, true);
    follower.focusChanged(tree, firstParagraph, true);
    EXPECT_EQ(follower.moves(), 0u);
    EXPECT_EQ(follower.lastFocused(), firstParagraph);
    // Losing the focus forgets the element, not the field.
    follower.focusChanged(tree, firstParagraph, false);
    EXPECT_EQ(follower.lastFocused(), std::nullopt);
    focus(firstParagraph);
    EXPECT_EQ(follower.moves(), 0u);
}

} // namespace
} // namespace pellora
