#include "model/SnippetDefinition.h"

#include "model/CanonicalText.h"

namespace pellora {

json::Value SnippetDefinition::toJson() const
{
    json::Value object = json::Value::object();
    if (folder)
        object["folder"] = json::stringValue(*folder);
    if (keyword)
        object["keyword"] = json::stringValue(*keyword);
    object["template"] = json::stringValue(templateText);
    object["isExpansionEnabled"] = isExpansionEnabled;
    return object;
}

SnippetDefinition SnippetDefinition::fromJson(const json::Value &value)
{
    const json::JsonObjectReader reader(value, "snippet");
    SnippetDefinition snippet;
    snippet.folder = reader.optionalString("folder");
    snippet.keyword = reader.optionalString("keyword");
    snippet.templateText = reader.string("template");
    snippet.isExpansionEnabled = reader.boolean("isExpansionEnabled");
    return snippet;
}

bool operator==(const SnippetDefinition &a, const SnippetDefinition &b)
{
    return canonical::equal(a.folder, b.folder) && canonical::equal(a.keyword, b.keyword) &&
           canonical::equal(a.templateText, b.templateText) &&
           a.isExpansionEnabled == b.isExpansionEnabled;
}

std::size_t qHash(const SnippetDefinition &snippet, std::size_t seed) noexcept
{
    return canonical::Hasher(seed)
        .addText(snippet.folder)
        .addText(snippet.keyword)
        .addText(snippet.templateText)
        .add(snippet.isExpansionEnabled)
        .result();
}

} // namespace pellora
