#pragma once

#include <QString>
#include <optional>

namespace pellora {

class ClipboardHistoryStore;
class Clock;

// Interface-test runs start from known fixture items: "Alpha project", "Beta note" and
// "Gamma link" (newest first), or for the scenario "missing-file" one file item whose file
// never exists. A fixture the store refuses is left out.
void startUITestScenario(const std::optional<QString> &scenario, ClipboardHistoryStore &store,
                         const QString &historyFolder, const Clock &clock);

} // namespace pellora
