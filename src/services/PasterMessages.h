#pragma once

#include <QString>

namespace pellora {

// Every text the key-event paster shows, in one place so tests can hold them to the letter.
struct PasterMessages {
    static QString pasteAccessDenied();
    static QString pasteKeystrokeUnavailable();
    static QString replacementAccessDenied();
    static QString keywordNotReplaced();
};

} // namespace pellora
