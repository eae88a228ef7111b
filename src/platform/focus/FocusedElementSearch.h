#pragma once

#include "platform/focus/ActiveWindowProcess.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace pellora {

// An element of an application on the accessibility bus: the application's bus name and the
// element's object path.
struct AccessibleRef {
    QString service;
    QString path;

    friend bool operator==(const AccessibleRef &, const AccessibleRef &) = default;
};

// What finding the focused element needs of the accessibility bus. Each call gives up after
// timeoutMilliseconds; a call that fails gives none or nothing.
class AccessibleTree {
public:
    virtual ~AccessibleTree() = default;

    virtual std::vector<AccessibleRef> children(const AccessibleRef &element,
                                                int timeoutMilliseconds) = 0;
    // The element's AT-SPI state bits.
    virtual std::optional<quint64> states(const AccessibleRef &element,
                                          int timeoutMilliseconds) = 0;
    // The process of the application behind a bus name.
    virtual std::optional<qint64> processId(const QString &service, int timeoutMilliseconds) = 0;
    // The element's AT-SPI role, a value of the role enumeration.
    virtual std::optional<uint> role(const AccessibleRef &element, int timeoutMilliseconds) = 0;
    // The element that holds this one; none at the top.
    virtual std::optional<AccessibleRef> parent(const AccessibleRef &element,
                                                int timeoutMilliseconds) = 0;
    // The element's name: a window's is its title.
    virtual std::optional<QString> name(const AccessibleRef &element, int timeoutMilliseconds) = 0;
};

namespace atspi {
inline constexpr quint64 activeState = quint64(1) << 1;
inline constexpr quint64 enabledState = quint64(1) << 8;
inline constexpr quint64 focusedState = quint64(1) << 12;
inline constexpr quint64 showingState = quint64(1) << 25;
// Values of the role enumeration.
inline constexpr uint passwordTextRole = 40;
inline constexpr uint paragraphRole = 73;
inline constexpr uint documentFrameRole = 82;
inline constexpr uint headingRole = 83;
inline constexpr uint documentTextRole = 94;
inline constexpr uint documentWebRole = 95;
// The registry's root, whose children are the applications.
AccessibleRef registryRoot();
} // namespace atspi

struct FocusedElementSearchLimits {
    // At most this many elements are looked at, and for at most this long, whatever the
    // applications do.
    int elementBudget = 2000;
    int milliseconds = 1000;
    int callTimeoutMilliseconds = 250;
};

// The element found focused the time before, and the window that was in front then.
struct LastFoundElement {
    AccessibleRef element;
    quint64 window = 0;
};

// The focused element of the application that owns the frontmost window. lastFound is taken
// when the same window is in front, it belongs to that window's process and still says it is
// focused (an application keeps a focused element in each of its windows; Chromium does);
// otherwise the active windows of that process's applications are
// searched depth first within the limits, past the branches of elements that are not showing.
// Some applications (Chromium) mark none of their windows active: then the showing window
// named as the frontmost window is titled is searched, or, where no single window has that
// name, the showing windows, and only a focused element in exactly one of them is the answer.
// An element of any other application is never the answer, however focused it says it is:
// none then.
std::optional<AccessibleRef>
findFrontmostFocusedElement(AccessibleTree &tree, const std::optional<LastFoundElement> &lastFound,
                            const FrontmostWindow &frontmost,
                            const FocusedElementSearchLimits &limits);

} // namespace pellora
