#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace pellora {

// A link found in running text, as a data detector reports it.
struct DetectedLink {
    // Where the link was written, in UTF-16 code units.
    qsizetype start = 0;
    qsizetype length = 0;
    // The address it stands for, with the scheme supplied for a bare host name ("http://" for
    // "example.com", "mailto:" for an e-mail address) and characters an address cannot hold
    // percent-encoded. None when the written text makes no valid address.
    std::optional<QString> url;
    // The scheme, lower-cased ("https", "ftp", "mailto").
    QString scheme;
};

// The links in text, in order and without overlap: addresses with a scheme and "//"
// ("https://...", "ftp://..."), "mailto:" links and bare e-mail addresses, and bare host
// names that start with "www." or end in a known top-level domain ("example.com/path").
// Trailing punctuation and unbalanced closing brackets are not part of a link. Linear in the
// length of the text.
QList<DetectedLink> detectLinks(QStringView text);

} // namespace pellora
