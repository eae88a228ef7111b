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
findFrontmostFocusedElement(AccessibleTree &tree, const std::optional<AccessibleRef> &lastFocused,
                            qint64 frontmostProcess, const FocusedElementSearchLimits &limits)
{
    const int callTimeout = limits.callTimeoutMilliseconds;
    const auto isFrontmost = [&](const QString &service, int timeout) {
        return tree.processId(service, timeout) == frontmostProcess;
    };
    const auto saysFocused = [&](const AccessibleRef &element, int timeout) {
        const std::optional<quint64> states = tree.states(element, timeout);
        return states && (*states & atspi::focusedState);
    };
    if (lastFocused && isFrontmost(lastFocused->service, callTimeout) &&
        saysFocused(*lastFocused, callTimeout))
        return lastFocused;

    QDeadlineTimer deadline(limits.milliseconds);
    int budget = limits.elementBudget;
    const auto timeout = [&] {
        return int(std::min<qint64>(callTimeout, std::max<qint64>(1, deadline.remainingTime())));
    };
    for (const AccessibleRef &application : tree.children(atspi::registryRoot(), timeout())) {
        if (deadline.hasExpired())
            return std::nullopt;
        if (!isFrontmost(application.service, timeout()))
            continue;
        for (const AccessibleRef &window : tree.children(application, timeout())) {
            if (deadline.hasExpired() || budget <= 0)
                return std::nullopt;
            --budget;
            const std::optional<quint64> windowStates = tree.states(window, timeout());
            if (!windowStates || !(*windowStates & atspi::activeState))
                continue;
            if (*windowStates & atspi::focusedState)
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
        }
    }
    return std::nullopt;
}

} // namespace pellora
