#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace pellora {

// What the accessibility service tells about the element that has the keyboard focus in the
// frontmost application. Either attribute may be unreadable.
struct FocusedElementAttributes {
    std::optional<QString> role;
    std::optional<QString> subrole;

    friend bool operator==(const FocusedElementAttributes &,
                           const FocusedElementAttributes &) = default;
};

// The role (or subrole) of a password field, where typed text is hidden.
inline constexpr QStringView secureTextFieldRole = u"password text";

// Reads the focused element through the desktop's accessibility service.
class FocusedElementReader {
public:
    virtual ~FocusedElementReader() = default;

    // None when the service cannot be reached, nothing has the focus or the element cannot be
    // read: callers that protect secrets treat none as a password field.
    virtual std::optional<FocusedElementAttributes> focusedElement() = 0;
};

// A reader whose answer a test sets.
class InMemoryFocusedElementReader final : public FocusedElementReader {
public:
    std::optional<FocusedElementAttributes> focusedElement() override
    {
        ++m_readCount;
        return m_focused;
    }

    void setFocusedElement(std::optional<FocusedElementAttributes> focused)
    {
        m_focused = std::move(focused);
    }
    int readCount() const { return m_readCount; }

private:
    std::optional<FocusedElementAttributes> m_focused;
    int m_readCount = 0;
};

} // namespace pellora
