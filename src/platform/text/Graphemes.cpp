#include "platform/text/Text.h"

#include "platform/text/CodeUnits.h"

#include <climits>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

namespace pellora::text {
namespace {

using detail::isAscii;

// Creating a break iterator loads rules and costs far more than using one: each thread keeps
// its own (they are not thread-safe).
icu::BreakIterator *characterBreaks()
{
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    return iterator.get();
}

// In ASCII every character stands alone except a carriage return followed by a line feed.
template <typename Visit> void walkAscii(QStringView text, Visit &&visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1;
        if (!visit(text.sliced(i, length)))
            return;
        i += length;
    }
}

// Without a break iterator, code points are the best available approximation.
template <typename Visit> void walkCodePoints(QStringView text, Visit &&visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = detail::codePointLength(text, i);
        if (!visit(text.sliced(i, length)))
            return;
        i += length;
    }
}

// Calls visit(cluster) for each extended grapheme cluster in order until it returns false.
template <typename Visit> void walkGraphemes(QStringView text, Visit &&visit)
{
    if (text.isEmpty())
        return;
    if (isAscii(text))
        return walkAscii(text, visit);
    icu::BreakIterator *breaks = characterBreaks();
    if (!breaks || text.size() > INT32_MAX)
        return walkCodePoints(text, visit);
    UErrorCode status = U_ZERO_ERROR;
    UText source = UTEXT_INITIALIZER;
    utext_openUChars(&source, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
    breaks->setText(&source, status);
    if (U_FAILURE(status)) {
        utext_close(&source);
        return walkCodePoints(text, visit);
    }
    qsizetype start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
        if (!visit(text.sliced(start, end - start)))
            break;
        start = end;
    }
    // Leave the shared iterator pointing at nothing that may go away.
    UText empty = UTEXT_INITIALIZER;
    status = U_ZERO_ERROR;
    utext_openUChars(&empty, nullptr, 0, &status);
    breaks->setText(&empty, status);
    utext_close(&empty);
    utext_close(&source);
}

} // namespace

std::vector<QStringView> graphemeClusters(QStringView text)
{
    std::vector<QStringView> clusters;
    walkGraphemes(text, [&](QStringView cluster) {
        clusters.push_back(cluster);
        return true;
    });
    return clusters;
}

qsizetype graphemeCount(QStringView text)
{
    if (isAscii(text))
        return text.size() - text.count(u"\r\n");
    qsizetype count = 0;
    walkGraphemes(text, [&](QStringView) {
        ++count;
        return true;
    });
    return count;
}

QStringView leadingGraphemes(QStringView text, qsizetype count)
{
    qsizetype length = 0;
    qsizetype taken = 0;
    if (count <= 0)
        return text.first(0);
    walkGraphemes(text, [&](QStringView cluster) {
        length += cluster.size();
        return ++taken < count;
    });
    return text.first(length);
}

} // namespace pellora::text
