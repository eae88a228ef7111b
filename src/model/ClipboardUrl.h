#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

// How the item model reads addresses out of clipboard text: strict parsing and the path pieces
// that search text, summary lines and fingerprints use.
namespace pellora::clipboardurl {

// The text as a URL under strict parsing (a relative reference counts); none when it is
// empty or not a valid URL.
std::optional<QUrl> parse(QStringView text);

// A file URL with its "." and ".." segments (and empty segments) resolved; any other URL
// unchanged.
QUrl standardizedFileUrl(const QUrl &url);

// The decoded path, without a trailing "/" unless the path is "/" alone.
QString path(const QUrl &url);

// The last component of the decoded path ("name.txt" of "/a/name.txt", "dir" of "/a/dir/",
// "/" of "/"); empty for an empty path.
QString lastPathComponent(const QUrl &url);

} // namespace pellora::clipboardurl
