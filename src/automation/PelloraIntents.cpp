#include "automation/PelloraIntents.h"

#include "automation/AutomationTexts.h"
#include "automation/PelloraIntentBridge.h"
#include "platform/defaults/DefaultsStore.h"
#include "viewmodel/PelloraIntentError.h"

namespace pellora {

namespace {

ViewModel &reachableViewModel()
{
    return PelloraIntentBridge::shared().requireViewModel();
}

// Until the view model has its own pause and resume, the request sets and stores the same
// state they do; the view model's own operations are used as soon as they exist.
double pauseSeconds(CapturePauseChoice choice)
{
    return choice == CapturePauseChoice::oneHour ? 3600.0 : 900.0;
}

void storePause(ViewModel &viewModel, std::optional<Date> until, bool indefinitely)
{
    viewModel.setPauseUntil(until);
    viewModel.setIsPausedIndefinitely(indefinitely);
    DefaultsStore &defaults = viewModel.defaults();
    const UserDefaultsKeys &keys = viewModel.userDefaultsKeys();
    if (until)
        defaults.setDate(keys.pauseUntil, *until);
    else
        defaults.remove(keys.pauseUntil);
    defaults.setBool(keys.isPausedIndefinitely, indefinitely);
}

template <typename Model> void pauseCapture(Model &viewModel, CapturePauseChoice choice)
{
    const Date date = viewModel.currentDate();
    if constexpr (requires { viewModel.pauseCapture(choice, date); }) {
        viewModel.pauseCapture(choice, date);
    } else {
        const bool indefinitely = choice == CapturePauseChoice::indefinitely;
        storePause(viewModel,
                   indefinitely ? std::nullopt
                                : std::optional<Date>(date.adding(pauseSeconds(choice))),
                   indefinitely);
    }
}

template <typename Model> void resumeCapture(Model &viewModel)
{
    if constexpr (requires { viewModel.resumeCapture(); })
        viewModel.resumeCapture();
    else
        storePause(viewModel, std::nullopt, false);
}

bool exceedsTextCap(const QString &text)
{
    // A UTF-16 unit is at least one UTF-8 byte: most texts are judged without encoding.
    return text.size() > ViewModel::maximumIntentTextBytes ||
           (text.size() * 3 > ViewModel::maximumIntentTextBytes &&
            text.toUtf8().size() > ViewModel::maximumIntentTextBytes);
}

} // namespace

QString GetLatestClipIntent::title()
{
    return automationTexts::getLatestClipTitle;
}

QString GetLatestClipIntent::perform() const
{
    return reachableViewModel().latestClipText();
}

QString SearchClipboardHistoryIntent::title()
{
    return automationTexts::searchClipboardHistoryTitle;
}

QList<PelloraItemEntity> SearchClipboardHistoryIntent::perform() const
{
    ViewModel &viewModel = reachableViewModel();
    if (exceedsTextCap(query))
        throw PelloraIntentError::operationFailed();
    return PelloraItemEntityQuery::entitiesOf(viewModel.intentItems(std::nullopt, query));
}

QString CopyOrPasteClipboardItemIntent::title()
{
    return automationTexts::copyOrPasteClipboardItemTitle;
}

void CopyOrPasteClipboardItemIntent::perform(ViewModel::IntentCompletion done) const
{
    PelloraIntentBridge::shared().transferItem(item.id, pastes(action), std::move(done));
}

QString CreatePinnedClipboardItemIntent::title()
{
    return automationTexts::createPinnedClipboardItemTitle;
}

void CreatePinnedClipboardItemIntent::perform() const
{
    reachableViewModel().createPinnedClip(text, itemTitle, createAsSnippet, folder, keyword);
}

QString PausePelloraMonitoringIntent::title()
{
    return automationTexts::pauseMonitoringTitle;
}

void PausePelloraMonitoringIntent::perform() const
{
    pauseCapture(reachableViewModel(), capturePauseChoice(duration));
}

QString ResumePelloraMonitoringIntent::title()
{
    return automationTexts::resumeMonitoringTitle;
}

void ResumePelloraMonitoringIntent::perform() const
{
    resumeCapture(reachableViewModel());
}

QString ClearRecentPelloraHistoryIntent::title()
{
    return automationTexts::clearRecentHistoryTitle;
}

void ClearRecentPelloraHistoryIntent::perform() const
{
    ViewModel &viewModel = reachableViewModel();
    if (!viewModel.historyStore())
        throw PelloraIntentError::appUnavailable();
    if (!viewModel.clearHistory(historyClearRange(range)))
        throw PelloraIntentError::operationFailed();
}

} // namespace pellora
