// Automation arguments from any process of the session: the command line's words (one per
// line of the input) and the strings the bus service receives.

#include "FuzzSupport.h"

#include "automation/PelloraAutomationService.h"
#include "automation/PelloraIntentChoices.h"
#include "automation/client/IntentCommandLine.h"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace pellora;
    const QByteArray input = fuzz::bytesOf(data, size).toByteArray();
    const QStringList words = QString::fromUtf8(input).split(u'\n');
    std::vector<std::string> commandWords;
    for (const QByteArray &word : input.split('\n'))
        commandWords.push_back(word.toStdString());
    fuzz::expectingOwnErrors([&] {
        (void)IntentCommandLine::parse(commandWords);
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
