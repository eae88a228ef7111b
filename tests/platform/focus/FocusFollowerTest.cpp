// Which elements found focused, one search after another, are moves to another field, over a
// made-up accessibility tree laid out as LibreOffice Writer shows its window.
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

    FakeAccessibleTree tree;
    FocusFollower follower;
};

TEST_F(FocusFollowerTest, TheCaretGoingThroughOneDocumentMovesNothing)
{
    follower.foundFocused(tree, firstParagraph);
    EXPECT_EQ(follower.moves(), 0u) << "the first field found is where the focus was";
    // Return: the caret's paragraph gives the focus to a new one; then a heading.
    for (const AccessibleRef &element : {firstParagraph, secondParagraph, heading}) {
        SCOPED_TRACE(element.path.toStdString());
        follower.foundFocused(tree, element);
        EXPECT_EQ(follower.moves(), 0u);
        EXPECT_EQ(follower.lastFocused(), element);
    }
}

TEST_F(FocusFollowerTest, EveryOtherFieldIsAMove)
{
    follower.foundFocused(tree, firstParagraph);
    const std::vector<AccessibleRef> fields{password,        firstParagraph, commentParagraph,
                                            secondParagraph, button,         firstParagraph};
    quint64 expected = follower.moves();
    for (const AccessibleRef &field : fields) {
        SCOPED_TRACE(field.path.toStdString());
        follower.foundFocused(tree, field);
        EXPECT_EQ(follower.moves(), ++expected);
        EXPECT_EQ(follower.lastFocused(), field);
    }
    // A paragraph whose document cannot be told is a field of its own.
    tree.parentOf.erase(tree.key(secondParagraph));
    follower.foundFocused(tree, secondParagraph);
    EXPECT_EQ(follower.moves(), ++expected);
}

} // namespace
} // namespace pellora
