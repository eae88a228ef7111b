#include "platform/focus/FocusedElementSearch.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <iterator>

namespace pellora {

AccessibleRef atspi::registryRoot()
{
    return {QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/accessible/root")};
}

std::optional<AccessibleRef>
findFrontmostFocusedElement(AccessibleTree &tree, const std::optional<LastFoundElement> &lastFound,
                            const FrontmostWindow &frontmost,
                            const FocusedElementSearchLimits &limits)
{
    const int callTimeout = limits.callTimeoutMilliseconds;
    const auto isFrontmost = [&](const QString &service, int timeout) {
        return tree.processId(service, timeout) == frontmost.process;
    };
    const auto saysFocused = [&](const AccessibleRef &element, int timeout) {
        const std::optional<quint64> states = tree.states(element, timeout);
        return states && (*states & atspi::focusedState);
    };
    if (lastFound && lastFound->window == frontmost.window &&
        isFrontmost(lastFound->element.service, callTimeout) &&
        saysFocused(lastFound->element, callTimeout))
        return lastFound->element;

    QDeadlineTimer deadline(limits.milliseconds);
    int budget = limits.elementBudget;
    const auto timeout = [&] {
        return int(std::min<qint64>(callTimeout, std::max<qint64>(1, deadline.remainingTime())));
    };
    // The focused element in the window or below it; none when there is none or the search
    // ran out.
    const auto searchWindow = [&](const AccessibleRef &window,
                                  quint64 windowStates) -> std::optional<AccessibleRef> {
        if (windowStates & atspi::focusedState)
            return window;
        std::vector<AccessibleRef> pending = tree.children(window, timeout());
        std::reverse(pending.begin(), pending.end());
        while (!pending.empty() && budget > 0 && !deadline.hasExpired()) {
            AccessibleRef element = std::move(pending.back());
            pending.pop_back();
            --budget;
            const std::optional<quint64> states = tree.states(element, timeout());
            if (states && (*states & atspi::focusedState))
                return element;
            // Nothing in a hidden branch has the focus. Writer's menus hold thousands of
            // hidden items ahead of its document: walking them would use up the search.
            if (!states || !(*states & atspi::showingState))
                continue;
            std::vector<AccessibleRef> below = tree.children(element, timeout());
            pending.insert(pending.end(), std::make_move_iterator(below.rbegin()),
                           std::make_move_iterator(below.rend()));
        }
        return std::nullopt;
    };
    const auto ranOut = [&] { return budget <= 0 || deadline.hasExpired(); };
    for (const AccessibleRef &application : tree.children(atspi::registryRoot(), timeout())) {
        if (deadline.hasExpired())
            return std::nullopt;
        if (!isFrontmost(application.service, timeout()))
            continue;
        struct Window {
            AccessibleRef element;
            quint64 states;
        };
        std::vector<Window> showing;
        bool anyActive = false;
        for (const AccessibleRef &window : tree.children(application, timeout())) {
            if (ranOut())
                return std::nullopt;
            --budget;
            const std::optional<quint64> windowStates = tree.states(window, timeout());
            if (!windowStates)
                continue;
            if (*windowStates & atspi::showingState)
                showing.push_back({window, *windowStates});
            if (!(*windowStates & atspi::activeState))
                continue;
            anyActive = true;
            if (const std::optional<AccessibleRef> focused = searchWindow(window, *windowStates))
                return focused;
        }
        if (anyActive || showing.empty())
            continue;
        // No window marked active: the one titled as the frontmost window, when exactly one
        // is; otherwise a focused element in exactly one showing window, as which of several
        // is in front cannot be told.
        if (!frontmost.title.isEmpty()) {
            std::vector<Window> titled;
            for (const Window &window : showing) {
                if (tree.name(window.element, timeout()) == frontmost.title)
                    titled.push_back(window);
            }
            if (titled.size() == 1)
                showing = std::move(titled);
        }
        std::optional<AccessibleRef> found;
        for (const Window &window : showing) {
            const std::optional<AccessibleRef> focused =
                searchWindow(window.element, window.states);
            if (focused && found)
                return std::nullopt;
            if (focused)
                found = focused;
        }
        // A window left unsearched may hold another.
        if (ranOut())
            return std::nullopt;
        if (found)
            return found;
    }
    return std::nullopt;
}

} // namespace pellora
