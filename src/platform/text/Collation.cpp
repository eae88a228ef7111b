#include "platform/text/Collation.h"

#include <QMutex>
#include <QMutexLocker>
#include <climits>
#include <map>
#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>

namespace pellora::text {
namespace {

// Secondary strength: base letters and accents decide, case does not.
std::unique_ptr<icu::Collator> makeCollator(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toLatin1().constData());
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icuLocale, status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

int clampedLength(QStringView text)
{
    return text.size() > INT32_MAX ? INT32_MAX : int(text.size());
}

} // namespace

int localizedCaseInsensitiveCompare(QStringView a, QStringView b, const QLocale &locale)
{
    // A collator is costly to open and not safe to share between threads while in use, so
    // there is one per locale, used under a lock.
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<icu::Collator>> collators;
    QMutexLocker lock(&mutex);
    std::unique_ptr<icu::Collator> &collator = collators[locale.name()];
    if (!collator)
        collator = makeCollator(locale);
    if (!collator)
        return a.compare(b, Qt::CaseInsensitive);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compare(reinterpret_cast<const char16_t *>(a.utf16()), clampedLength(a),
                          reinterpret_cast<const char16_t *>(b.utf16()), clampedLength(b), status);
    if (U_FAILURE(status))
        return a.compare(b, Qt::CaseInsensitive);
    return int(result);
}

} // namespace pellora::text
