#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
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
    // How many times the keyboard focus was heard to move to another element (within a
    // window too); a reader that hears nothing of it stays at 0.
    virtual quint64 focusMoves() const { return 0; }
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
    // The focus moves to another element, as an application announces it.
    void moveFocus(std::optional<FocusedElementAttributes> focused)
    {
        setFocusedElement(std::move(focused));
        ++m_focusMoves;
    }
    quint64 focusMoves() const override { return m_focusMoves; }
    int readCount() const { return m_readCount; }

private:
    std::optional<FocusedElementAttributes> m_focused;
    int m_readCount = 0;
    quint64 m_focusMoves = 0;
};

} // namespace pellora
