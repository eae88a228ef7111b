#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace pellora {

// An absolute address split into its generic components (scheme ":" ["//" authority] path
// ["?" query] ["#" fragment]), each kept exactly as written, except that characters the
// component cannot hold (spaces, letters outside ASCII, a lone "%", a second "#") are
// percent-encoded as UTF-8. Nothing is normalized: the letter case of scheme and host, the
// existing escapes and the order of everything stay, so toString() gives back the text it
// was parsed from whenever that text was already a valid address.
struct UrlComponentsText {
    QString scheme;
    // userinfo@host:port; absent when the address has no "//" part.
    std::optional<QString> authority;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;

    // None when the text has no scheme (letters, digits, "+", "-", "." after a letter, then
    // ":") or its authority has a port that is not a number.
    static std::optional<UrlComponentsText> parse(QStringView text);

    // The host inside the authority (may be empty, as in file:///); none without authority.
    std::optional<QString> host() const;

    QString toString() const;
};

// The name of a query item ("utm_source" in "utm_source=x"), percent-decoded.
QString queryItemName(QStringView item);

} // namespace pellora
