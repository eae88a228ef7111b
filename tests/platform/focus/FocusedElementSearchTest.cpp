// Which element counts as focused: only one of the application that owns the frontmost
// window, over a made-up accessibility tree.
#include "platform/focus/FocusedElementSearch.h"

#include <QHash>
#include <gtest/gtest.h>

#include <map>

namespace pellora {
namespace {

// Two applications, each with one window holding a text field. The editor runs as process
// 100, the password manager as 200.
class FakeAccessibleTree final : public AccessibleTree {
public:
    const AccessibleRef editor{":1.10", "/app"};
    const AccessibleRef editorWindow{":1.10", "/window"};
    const AccessibleRef editorField{":1.10", "/field"};
    const AccessibleRef vault{":1.20", "/app"};
    const AccessibleRef vaultWindow{":1.20", "/window"};
    const AccessibleRef vaultField{":1.20", "/field"};

    std::map<std::pair<QString, QString>, std::vector<AccessibleRef>> childrenOf{
        {key(atspi::registryRoot()), {editor, vault}},
        {key(editor), {editorWindow}},
        {key(editorWindow), {editorField}},
        {key(vault), {vaultWindow}},
        {key(vaultWindow), {vaultField}},
    };
    std::map<std::pair<QString, QString>, quint64> statesOf;
    QHash<QString, qint64> processes{{":1.10", 100}, {":1.20", 200}};
    std::vector<AccessibleRef> visited;

    static std::pair<QString, QString> key(const AccessibleRef &element)
    {
        return {element.service, element.path};
    }

    std::vector<AccessibleRef> children(const AccessibleRef &element, int) override
    {
        visited.push_back(element);
        const auto found = childrenOf.find(key(element));
        return found == childrenOf.end() ? std::vector<AccessibleRef>() : found->second;
    }
    std::optional<quint64> states(const AccessibleRef &element, int) override
    {
        const auto found = statesOf.find(key(element));
        return found == statesOf.end() ? std::optional<quint64>(0) : found->second;
    }
    std::optional<qint64> processId(const QString &service, int) override
    {
        if (!processes.contains(service))
            return std::nullopt;
        return processes.value(service);
    }
};

class FocusedElementSearchTest : public ::testing::Test {
protected:
    FakeAccessibleTree tree;

    std::optional<AccessibleRef> find(const std::optional<AccessibleRef> &lastFocused,
                                      qint64 frontmost)
    {
        return findFrontmostFocusedElement(tree, lastFocused, frontmost, {});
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
    // The editor in front: its field, from the event and from the search alike.
    EXPECT_EQ(find(tree.editorField, 100), tree.editorField);
    EXPECT_EQ(find(std::nullopt, 100), tree.editorField);
}

TEST_F(FocusedElementSearchTest, TheFrontmostApplicationsFieldWinsOverTheLastFocusEvent)
{
    tree.statesOf[tree.key(tree.editorField)] = atspi::focusedState;
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    tree.statesOf[tree.key(tree.vaultField)] = atspi::focusedState;
    EXPECT_EQ(find(tree.editorField, 200), tree.vaultField);
    // Only the frontmost application is searched.
    for (const AccessibleRef &element : tree.visited)
        EXPECT_NE(element.service, ":1.10") << element.path.toStdString();
}

TEST_F(FocusedElementSearchTest, TheLastFocusEventIsTrustedOnlyWhileItsElementSaysFocused)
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

TEST_F(FocusedElementSearchTest, TheSearchStaysWithinItsElementBudget)
{
    // A window with an endless supply of unfocused children.
    tree.statesOf[tree.key(tree.vaultWindow)] = atspi::activeState;
    std::vector<AccessibleRef> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back({":1.20", QStringLiteral("/many/%1").arg(i)});
    tree.childrenOf[tree.key(tree.vaultWindow)] = many;
    tree.statesOf[tree.key(many.back())] = atspi::focusedState;
    EXPECT_EQ(findFrontmostFocusedElement(tree, std::nullopt, 200, {.elementBudget = 100}),
              std::nullopt);
}

} // namespace
} // namespace pellora
