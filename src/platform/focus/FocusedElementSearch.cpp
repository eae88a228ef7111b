#include "platform/focus/FocusedElementSearch.h"

#include <QDeadlineTimer>
#include <QList>

#include <algorithm>
#include <iterator>

namespace pellora {

AccessibleRef atspi::registryRoot()
{
    return {QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/accessible/root")};
}

namespace {

// The focused elements found in the windows searched so far, and whether every window could
// be searched to its end.
struct FocusFound {
    std::vector<AccessibleRef> elements;
    bool complete = true;

    void add(const AccessibleRef &element)
    {
        if (std::find(elements.cbegin(), elements.cend(), element) == elements.cend())
            elements.push_back(element);
    }
    // Exactly one, from a search that ran to its end.
    std::optional<AccessibleRef> single() const
    {
        if (!complete || elements.size() != 1)
            return std::nullopt;
        return elements.front();
    }
};

class FocusSearch {
public:
    FocusSearch(AccessibleTree &tree, const FrontmostWindow &frontmost,
                const FocusedElementSearchLimits &limits)
        : m_tree(tree)
        , m_frontmost(frontmost)
        , m_callTimeout(limits.callTimeoutMilliseconds)
        , m_deadline(limits.milliseconds)
        , m_budget(limits.elementBudget)
    {
    }

    std::optional<AccessibleRef> run()
    {
        for (const AccessibleRef &application :
             m_tree.children(atspi::registryRoot(), timeout())) {
            if (ranOut())
                return std::nullopt;
            if (m_tree.processId(application.service, timeout()) != m_frontmost.process)
                continue;
            if (const std::optional<FocusFound> found = searchApplication(application))
                return found->single();
        }
        return std::nullopt;
    }

private:
    struct Window {
        AccessibleRef element;
        quint64 states;
    };

    int timeout() const
    {
        return int(std::min<qint64>(m_callTimeout, std::max<qint64>(1, m_deadline.remainingTime())));
    }
    bool ranOut() const { return m_budget <= 0 || m_deadline.hasExpired(); }

    // What the application's windows in front hold; none when it shows no window to search.
    std::optional<FocusFound> searchApplication(const AccessibleRef &application)
    {
        std::vector<Window> showing;
        std::vector<Window> active;
        for (const AccessibleRef &window : m_tree.children(application, timeout())) {
            if (ranOut())
                return FocusFound{{}, false};
            --m_budget;
            const std::optional<quint64> states = m_tree.states(window, timeout());
            if (!states)
                continue;
            if (*states & atspi::showingState)
                showing.push_back({window, *states});
            if (*states & atspi::activeState)
                active.push_back({window, *states});
        }
        if (active.empty()) {
            if (showing.empty())
                return std::nullopt;
            active = windowsTitledAsFrontmost(std::move(showing));
        }
        FocusFound found;
        for (const Window &window : active)
            searchWindow(window, found);
        if (found.elements.empty() && found.complete)
            return std::nullopt;
        return found;
    }

    // No window marked active: the one titled as the frontmost window, when exactly one is;
    // otherwise every showing window, as which of them is in front cannot be told.
    std::vector<Window> windowsTitledAsFrontmost(std::vector<Window> showing)
    {
        if (m_frontmost.title.isEmpty())
            return showing;
        std::vector<Window> titled;
        for (const Window &window : showing) {
            if (m_tree.name(window.element, timeout()) == m_frontmost.title)
                titled.push_back(window);
        }
        return titled.size() == 1 ? titled : showing;
    }

    void searchWindow(const Window &window, FocusFound &found)
    {
        if (ranOut()) {
            found.complete = false;
            return;
        }
        FocusFound inWindow;
        // The application searches a large window (a long web page or document) in one go:
        // the question may take the whole time left.
        if (const std::optional<std::vector<AccessibleRef>> matches = m_tree.focusedWithin(
                window.element, int(std::max<qint64>(1, m_deadline.remainingTime())))) {
            // As many as were asked for: there may be more than can be told apart.
            if (matches->size() >= std::size_t(focusedElementsAsked))
                inWindow.complete = false;
            for (const AccessibleRef &element : *matches)
                inWindow.add(element);
        } else {
            walkWindow(window.element, inWindow);
        }
        // The window holds whatever was found in it.
        if (inWindow.elements.empty() && (window.states & atspi::focusedState))
            inWindow.add(window.element);
        if (inWindow.elements.size() == 2)
            dropTheOneHoldingTheOther(window.element, inWindow);
        found.complete = found.complete && inWindow.complete;
        for (const AccessibleRef &element : inWindow.elements)
            found.add(element);
    }

    // Of two focused elements of a window, one holding the other: the inner one, where the
    // keys go. Two apart stay two.
    void dropTheOneHoldingTheOther(const AccessibleRef &window, FocusFound &found)
    {
        const AccessibleRef first = found.elements[0];
        const AccessibleRef second = found.elements[1];
        if (holds(first, second, window, found))
            found.elements = {second};
        else if (holds(second, first, window, found))
            found.elements = {first};
    }

    // Whether `outer` is an ancestor of `inner`, up to the window; an answer that cannot be
    // had in time marks the search incomplete.
    bool holds(const AccessibleRef &outer, const AccessibleRef &inner, const AccessibleRef &window,
               FocusFound &found)
    {
        constexpr int deepestNesting = 256;
        std::optional<AccessibleRef> above = inner;
        for (int depth = 0; depth < deepestNesting && above != window; ++depth) {
            if (ranOut()) {
                found.complete = false;
                return false;
            }
            above = m_tree.parent(*above, timeout());
            if (!above)
                return false;
            if (*above == outer)
                return true;
        }
        return false;
    }

    // Depth first, for applications that cannot search themselves: the first focused element
    // ends the walk (finding a second one would take walking the whole window every time).
    void walkWindow(const AccessibleRef &window, FocusFound &found)
    {
        std::vector<AccessibleRef> pending = m_tree.children(window, timeout());
        std::reverse(pending.begin(), pending.end());
        while (!pending.empty()) {
            if (ranOut()) {
                found.complete = false;
                return;
            }
            AccessibleRef element = std::move(pending.back());
            pending.pop_back();
            --m_budget;
            const std::optional<quint64> states = m_tree.states(element, timeout());
            if (states && (*states & atspi::focusedState)) {
                found.add(element);
                return;
            }
            // Nothing in a hidden branch has the focus. Writer's menus hold thousands of
            // hidden items ahead of its document: walking them would use up the search.
            if (!states || !(*states & atspi::showingState))
                continue;
            std::vector<AccessibleRef> below = m_tree.children(element, timeout());
            pending.insert(pending.end(), std::make_move_iterator(below.rbegin()),
                           std::make_move_iterator(below.rend()));
        }
    }

    AccessibleTree &m_tree;
    const FrontmostWindow &m_frontmost;
    int m_callTimeout;
    QDeadlineTimer m_deadline;
    int m_budget;
};

} // namespace

std::optional<AccessibleRef> findFrontmostFocusedElement(AccessibleTree &tree,
                                                         const FrontmostWindow &frontmost,
                                                         const FocusedElementSearchLimits &limits)
{
    return FocusSearch(tree, frontmost, limits).run();
}

bool showsTypedText(AccessibleTree &tree, const AccessibleRef &element, const QString &typed,
                    int timeoutMilliseconds)
{
    // AT-SPI counts characters, not UTF-16 units.
    const int length = int(typed.toUcs4().size());
    const std::optional<QString> before = tree.textBeforeCaret(element, length, timeoutMilliseconds);
    // Regardless of case: a word processor capitalises a word that begins a sentence as the
    // key that ends it comes.
    return before && before->compare(typed, Qt::CaseInsensitive) == 0;
}

} // namespace pellora
