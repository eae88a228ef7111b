#pragma once

#include "platform/json/Json.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

namespace pellora {

// What makes a history entry a snippet: where it is filed, the word that expands it when
// typed, its text with placeholders, and whether typed expansion is on for it.
struct SnippetDefinition {
    // None: not filed.
    std::optional<QString> folder;
    // None: typing never expands the snippet.
    std::optional<QString> keyword;
    // The snippet's text with its placeholders ("template" in the JSON form).
    QString templateText;
    bool isExpansionEnabled = false;

    // {"folder"?, "keyword"?, "template", "isExpansionEnabled"}: folder and keyword only when
    // present.
    json::Value toJson() const;
    // "template" (string) and "isExpansionEnabled" (boolean) are required; "folder" and
    // "keyword" read as none when missing or null; other keys are ignored.
    // Throws json::JsonDecodingError.
    static SnippetDefinition fromJson(const json::Value &value);

    // Texts compare as canonically equivalent (a precomposed letter equals its decomposed
    // form); an optional compares presence first, then its text.
    friend bool operator==(const SnippetDefinition &a, const SnippetDefinition &b);
};

// Hash of the four fields, agreeing with ==; each optional as its presence and then its text.
std::size_t qHash(const SnippetDefinition &snippet, std::size_t seed = 0) noexcept;

} // namespace pellora

template <> struct std::hash<pellora::SnippetDefinition> {
    std::size_t operator()(const pellora::SnippetDefinition &snippet) const noexcept
    {
        return pellora::qHash(snippet);
    }
};
