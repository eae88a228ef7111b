#pragma once

#include "automation/PelloraIntentChoices.h"
#include "automation/PelloraItemEntity.h"
#include "viewmodel/ViewModel.h"

#include <QList>
#include <QString>
#include <optional>

namespace pellora {

// The seven actions automation offers. Each is a value whose fields are its parameters; its
// perform works on the running application through PelloraIntentBridge::shared() only, never
// opens or activates the application, and throws PelloraIntentError (appUnavailable first
// when the application is not reachable) or the history store's errors unchanged.

struct GetLatestClipIntent {
    static QString title();
    // The newest item's text.
    QString perform() const;
};

struct SearchClipboardHistoryIntent {
    QString query;

    static QString title();
    // At most 50 entities, best match first; no match is an empty list. A query over
    // maximumIntentTextBytes is textTooLong.
    QList<PelloraItemEntity> perform() const;
};

struct CopyOrPasteClipboardItemIntent {
    PelloraItemEntity item;
    PelloraIntentTransferAction action = PelloraIntentTransferAction::copy;

    static QString title();
    // done gets null on success, else the error.
    void perform(ViewModel::IntentCompletion done) const;
};

struct CreatePinnedClipboardItemIntent {
    QString text;
    std::optional<QString> itemTitle;
    bool createAsSnippet = false;
    std::optional<QString> folder;
    std::optional<QString> keyword;

    static QString title();
    void perform() const;
};

struct PausePelloraMonitoringIntent {
    PelloraIntentPauseDuration duration = PelloraIntentPauseDuration::fifteenMinutes;

    static QString title();
    void perform() const;
};

struct ResumePelloraMonitoringIntent {
    static QString title();
    void perform() const;
};

struct ClearRecentPelloraHistoryIntent {
    PelloraIntentClearRange range = PelloraIntentClearRange::fiveMinutes;

    static QString title();
    // Pinned items stay. A missing store is appUnavailable and a store failure
    // operationFailed, which says what failed (the view model's persistenceError).
    void perform() const;
};

} // namespace pellora
