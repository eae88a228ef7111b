#pragma once

#include "platform/json/Json.h"

#include <QHashFunctions>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

namespace pellora {

// What the preview recognizes in an item's text and images.
enum class SmartContentKind { url, email, phone, color, json, qrCode };

inline constexpr std::array<SmartContentKind, 6> allSmartContentKinds = {
    SmartContentKind::url,   SmartContentKind::email, SmartContentKind::phone,
    SmartContentKind::color, SmartContentKind::json,  SmartContentKind::qrCode,
};

// The display word, which is also the stored form: "URL", "Email", "Phone", "Color", "JSON",
// "QR Code".
QString rawValue(SmartContentKind kind);
// Exactly the six words, case-sensitive; none for anything else.
std::optional<SmartContentKind> smartContentKindFromRawValue(QStringView raw);
json::Value toJson(SmartContentKind kind);
// Throws json::JsonDecodingError for anything but the six words.
SmartContentKind smartContentKindFromJson(const json::Value &value);

// One finding: the text found and, for telephone numbers and colours, a second form.
struct SmartContentMatch {
    SmartContentKind kind = SmartContentKind::url;
    // The text found; a colour upper-cased, JSON the whole trimmed text.
    QString value;
    // The digits of a telephone number, or the rgb()/rgba() form of a colour.
    std::optional<QString> alternateValue;

    // The kind's raw value, a colon and the value ("URL:https://example.com").
    QString id() const;

    friend bool operator==(const SmartContentMatch &, const SmartContentMatch &) = default;
};

std::size_t qHash(const SmartContentMatch &match, std::size_t seed = 0) noexcept;

// Everything recognized, in this order: the QR payloads as given; web addresses and telephone
// numbers in text order; e-mail addresses; hexadecimal colours; the whole text when it is
// JSON (a lone number, string, true, false or null included). Matches with the same identity
// stand once, at their first place. text is trimmed first; absent or blank text gives only the
// QR payloads. Telephone numbers are read for the locale's region and the colour's alpha is
// written with its decimal separator and digits. Never fails.
QList<SmartContentMatch> detectSmartContent(const std::optional<QString> &text,
                                            const QStringList &qrPayloads,
                                            const QLocale &locale = QLocale());

// The rgb()/rgba() form of "#" followed by 3, 6 or 8 hexadecimal digits: "rgb(26, 43, 60)"
// for #1A2B3C, "rgba(255, 0, 0, 0.50)" for #FF000080 (alpha in the locale's number form).
// None for any other text.
std::optional<QString> alternateColorValue(QStringView hexColor, const QLocale &locale = QLocale());

// The list without the matches whose identity came earlier; the order is kept.
QList<SmartContentMatch> deduplicatedMatches(const QList<SmartContentMatch> &matches);

} // namespace pellora

template <> struct std::hash<pellora::SmartContentMatch> {
    std::size_t operator()(const pellora::SmartContentMatch &match) const noexcept
    {
        return pellora::qHash(match);
    }
};
