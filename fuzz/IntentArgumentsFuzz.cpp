// Automation arguments from any process of the session: the command line's words (one per
// line of the input) and the strings the bus service receives.

#include "FuzzSupport.h"

#include "automation/PelloraAutomationService.h"
#include "automation/PelloraIntentChoices.h"
#include "automation/bus/IntentCommandLine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QStringList words = QString::fromUtf8(fuzz::bytesOf(data, size)).split(u'\n');
    fuzz::expectingOwnErrors([&] {
        (void)IntentCommandLine::parse(words);
        for (const QString &word : words) {
            // A malformed identifier is no identifier, never the null one.
            if (const std::optional<QUuid> id = parseItemIdentifier(word); id && id->isNull())
                std::abort();
            (void)transferActionFromRawValue(word);
            (void)pauseDurationFromRawValue(word);
            (void)clearRangeFromRawValue(word);
        }
    });
    return 0;
}
