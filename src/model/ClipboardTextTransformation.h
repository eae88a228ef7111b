#pragma once

#include "platform/foundation/Error.h"
#include "platform/json/Json.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace pellora {

// The variants of an item's text that the "Transform Text" sheet offers, in menu order.
enum class ClipboardTextTransformation {
    plainText,
    trimWhitespace,
    uppercase,
    lowercase,
    normalizeWhitespace,
    formatJSON,
    minifyJSON,
    htmlToMarkdown,
    removeTrackingParameters,
};

inline constexpr std::array<ClipboardTextTransformation, 9> allClipboardTextTransformations = {
    ClipboardTextTransformation::plainText,
    ClipboardTextTransformation::trimWhitespace,
    ClipboardTextTransformation::uppercase,
    ClipboardTextTransformation::lowercase,
    ClipboardTextTransformation::normalizeWhitespace,
    ClipboardTextTransformation::formatJSON,
    ClipboardTextTransformation::minifyJSON,
    ClipboardTextTransformation::htmlToMarkdown,
    ClipboardTextTransformation::removeTrackingParameters,
};

// The case name ("normalizeWhitespace"), which is also the transformation's identity.
QString rawValue(ClipboardTextTransformation transformation);
// Exactly the nine names, case-sensitive; none for anything else.
std::optional<ClipboardTextTransformation> clipboardTextTransformationFromRawValue(QStringView raw);

// A transformation that cannot apply to the text it was given.
class TransformationError : public Error {
public:
    enum class Case { invalidJSON, invalidURL };

    static TransformationError invalidJSON() { return TransformationError(Case::invalidJSON); }
    static TransformationError invalidURL() { return TransformationError(Case::invalidURL); }

    Case errorCase() const { return m_case; }
    // "This text is not valid JSON." / "This text is not a valid absolute URL."
    QString errorDescription() const override;

    friend bool operator==(const TransformationError &, const TransformationError &) = default;

private:
    explicit TransformationError(Case errorCase)
        : m_case(errorCase)
    {
    }

    Case m_case;
};

// The JSON text re-written with the given options (the sheet passes sorted keys, with pretty
// printing for formatJSON). Slashes inside strings come out escaped. Throws
// json::JsonParseError, unchanged, for text that is not JSON at all, TransformationError::
// invalidJSON for a lone fragment (a number, a string, true, false, null) or text that cannot
// be encoded as UTF-8, and json::JsonWriteError when the value cannot be written.
QString reserializeJSON(const QString &text, json::WriteOptions writingOptions);

// Markdown from HTML by a fixed chain of replacements: script and style dropped; h1-h3,
// strong/b, em/i, links, list items, br and the end of p converted; every other tag removed;
// six entities decoded; runs of blank lines collapsed; the ends trimmed. Never fails: a
// replacement step that would take unreasonable work on hostile input is left out.
QString markdownFromHTML(const QString &html);

// The web address in text without its tracking query items (names beginning with "utm_", and
// fbclid, gclid, dclid, msclkid, mc_cid, mc_eid, igshid, in any letter case); no question mark
// remains when nothing is left of the query. Everything else stays as written, except that
// characters an address cannot hold are percent-encoded. Throws TransformationError::
// invalidURL for text that is not an absolute address with a scheme and a host.
QString strippingTrackingParameters(const QString &text);

// The text the sheet shows for a transformation. plainText is the item's text; htmlText its
// HTML when it has one (used by htmlToMarkdown only). Throws what the transformation throws.
QString applyTextTransformation(ClipboardTextTransformation transformation,
                                const QString &plainText,
                                const std::optional<QString> &htmlText = std::nullopt);

} // namespace pellora
