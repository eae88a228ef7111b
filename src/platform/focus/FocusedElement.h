#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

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

// The answer to a question about the focused element: none when the service cannot be
// reached, nothing has the focus, the element cannot be read or no answer came in time.
using FocusedElementAnswer = std::function<void(std::optional<FocusedElementAttributes>)>;

// Reads the focused element through the desktop's accessibility service. The service is
// another program: it is never waited for, the answer comes later.
class FocusedElementReader {
public:
    virtual ~FocusedElementReader() = default;

    // Asks for the element that has the keyboard focus in the frontmost application; `answer`
    // is called exactly once on the caller's thread, at once or later, unless the reader goes
    // first. Callers that protect secrets treat none as a password field.
    virtual void readFocusedElement(FocusedElementAnswer answer) = 0;
    // The same, for the field that took the keys that typed `typedText`: the focused element
    // counts only once the text before its caret ends with them, read from the application
    // after they came (an application's view of its focus can lag its keys: a field the keys
    // went past still says it is focused for a while). None when no such field shows itself
    // within the reader's limit. A password field is answered as such whatever it shows.
    virtual void readFieldThatTook(const QString &typedText, FocusedElementAnswer answer) = 0;
    // How many times the keyboard focus was found to have moved to another field (within a
    // window too) since it was last read; a reader that cannot tell stays at 0.
    virtual quint64 focusMoves() const { return 0; }
};

// A reader whose answer a test sets. It answers at once, or, while answers are held, when the
// test releases them (a service that takes its time).
class InMemoryFocusedElementReader final : public FocusedElementReader {
public:
    void readFocusedElement(FocusedElementAnswer answer) override
    {
        ++m_readCount;
        if (m_holdsAnswers)
            m_held.push_back(std::move(answer));
        else
            give(answer);
    }

    // Answers the focused element when the field's text, once set, ends with the typed text;
    // none otherwise. A field whose text is not set takes every key.
    void readFieldThatTook(const QString &typedText, FocusedElementAnswer answer) override
    {
        if (m_fieldText && !m_fieldText->endsWith(typedText)) {
            ++m_readCount;
            answer(std::nullopt);
            return;
        }
        readFocusedElement(std::move(answer));
    }

    void setFocusedElement(std::optional<FocusedElementAttributes> focused)
    {
        m_focused = std::move(focused);
    }
    // The focus moves to another field; the next answer finds it there.
    void moveFocus(std::optional<FocusedElementAttributes> focused)
    {
        setFocusedElement(std::move(focused));
        m_movePending = true;
    }
    // What the focused field holds before its caret; none: whatever was typed.
    void setFieldText(std::optional<QString> text) { m_fieldText = std::move(text); }
    // Questions are kept unanswered until releaseAnswers().
    void holdAnswers() { m_holdsAnswers = true; }
    // Answers every question kept, with the element set now, and answers at once again.
    void releaseAnswers()
    {
        m_holdsAnswers = false;
        for (FocusedElementAnswer &answer : std::exchange(m_held, {}))
            give(answer);
    }
    quint64 focusMoves() const override { return m_focusMoves; }
    int readCount() const { return m_readCount; }

private:
    void give(const FocusedElementAnswer &answer)
    {
        if (std::exchange(m_movePending, false))
            ++m_focusMoves;
        answer(m_focused);
    }

    std::optional<FocusedElementAttributes> m_focused;
    std::optional<QString> m_fieldText;
    bool m_movePending = false;
    bool m_holdsAnswers = false;
    std::vector<FocusedElementAnswer> m_held;
    int m_readCount = 0;
    quint64 m_focusMoves = 0;
};

} // namespace pellora
