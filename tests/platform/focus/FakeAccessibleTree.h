#pragma once

#include "platform/focus/FocusedElementSearch.h"

#include <QHash>
#include <QList>

#include <algorithm>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace pellora {

// A made-up accessibility bus: two applications, each with one window holding a text field.
// The editor runs as process 100, the password manager as 200. An element not listed has no
// children, no state bits, no role, no parent and an empty name; one whose states are listed as none cannot
// be read.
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
    std::map<std::pair<QString, QString>, std::optional<quint64>> statesOf;
    std::map<std::pair<QString, QString>, uint> rolesOf;
    std::map<std::pair<QString, QString>, AccessibleRef> parentOf;
    std::map<std::pair<QString, QString>, QString> namesOf;
    // The focused elements a window's application finds within it in one question; a window
    // not listed belongs to an application that cannot search itself.
    std::map<std::pair<QString, QString>, std::vector<AccessibleRef>> focusedWithinOf;
    // The text before an element's caret; none for an element not listed.
    std::map<std::pair<QString, QString>, QString> textBeforeCaretOf;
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
    std::optional<uint> role(const AccessibleRef &element, int) override
    {
        const auto found = rolesOf.find(key(element));
        return found == rolesOf.end() ? std::nullopt : std::optional<uint>(found->second);
    }
    std::optional<QString> name(const AccessibleRef &element, int) override
    {
        const auto found = namesOf.find(key(element));
        return found == namesOf.end() ? QString() : found->second;
    }
    std::optional<std::vector<AccessibleRef>> focusedWithin(const AccessibleRef &window,
                                                            int) override
    {
        const auto found = focusedWithinOf.find(key(window));
        if (found == focusedWithinOf.end())
            return std::nullopt;
        return found->second;
    }
    std::optional<QString> textBeforeCaret(const AccessibleRef &element, int length,
                                           int) override
    {
        const auto found = textBeforeCaretOf.find(key(element));
        if (found == textBeforeCaretOf.end())
            return std::nullopt;
        // Counted in characters, as the accessibility bus counts them.
        const QList<uint> characters = found->second.toUcs4();
        const QList<uint> before = characters.mid(std::max<qsizetype>(0, characters.size() - length));
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(before.constData()),
                                 before.size());
    }
    std::optional<AccessibleRef> parent(const AccessibleRef &element, int) override
    {
        const auto found = parentOf.find(key(element));
        return found == parentOf.end() ? std::nullopt : std::optional<AccessibleRef>(found->second);
    }
};

} // namespace pellora
