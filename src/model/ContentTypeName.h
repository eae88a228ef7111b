#pragma once

#include <QString>

namespace pellora {

// What a user reads for the content of a clipboard type in a message: "text", "HTML",
// "PNG image". A type without a name of its own reads as the clipboard names it, followed by
// "content". Messages never show the history's own type identifiers.
QString contentTypeName(const QString &type);

} // namespace pellora
