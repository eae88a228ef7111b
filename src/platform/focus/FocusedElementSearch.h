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
    // The elements at or below the window that say they are focused, at most
    // focusedElementsAsked, found by the application itself in one question (AT-SPI's
    // Collection); none when the application offers no such search; none found when it offers
    // one but does not answer in time.
    virtual std::optional<std::vector<AccessibleRef>> focusedWithin(const AccessibleRef &window,
                                                                    int timeoutMilliseconds) = 0;
    // The last `length` characters before the element's caret (fewer at the start of its
    // text); none when it has no text or caret to read.
    virtual std::optional<QString> textBeforeCaret(const AccessibleRef &element, int length,
                                                   int timeoutMilliseconds) = 0;
};

// How many focused elements a window's application is asked for at most: the field, a pane
// around it that says it is focused too, and one more to tell that there are others.
inline constexpr int focusedElementsAsked = 3;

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

// The focused element of the application that owns the frontmost window, read from the
// application now: nothing remembered counts. The active windows of that process's
// applications are asked for their focused elements, each in one question where the
// application can answer it (AT-SPI's Collection), otherwise by a search depth first within
// the limits, past the branches of elements that are not showing. Some applications (Chromium)
// mark none of their windows active: then the showing window named as the frontmost window is
// titled is searched, or, where no single window has that name, the showing windows.
// Only exactly one focused element is an answer: two that say they are focused (a focus on its
// way from one to the other) give none, as does a search that ran out. An element that holds
// the other focused one is not a second: the window, or a pane that LibreOffice leaves saying
// it is focused around the document it opened at its start, holds the field that takes the
// keys. An element of any other application is never the answer, however focused it says it is.
std::optional<AccessibleRef> findFrontmostFocusedElement(AccessibleTree &tree,
                                                         const FrontmostWindow &frontmost,
                                                         const FocusedElementSearchLimits &limits);

// Whether the text before the element's caret ends with `typed`, regardless of case: the
// application has taken those keys into that element. A field that the keys went past (the focus moved on before
// they came) does not show them.
bool showsTypedText(AccessibleTree &tree, const AccessibleRef &element, const QString &typed,
                    int timeoutMilliseconds);

} // namespace pellora
