#include "automation/PelloraIntents.h"

#include "automation/PelloraIntentBridge.h"
#include "automation/bus/AutomationTexts.h"
#include "platform/defaults/DefaultsStore.h"
#include "viewmodel/PelloraIntentError.h"

namespace pellora {

namespace {

ViewModel &reachableViewModel()
{
    return PelloraIntentBridge::shared().requireViewModel();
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
        throw PelloraIntentError::textTooLong();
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
    ViewModel &viewModel = reachableViewModel();
    viewModel.pauseCapture(capturePauseChoice(duration), viewModel.currentDate());
}

QString ResumePelloraMonitoringIntent::title()
{
    return automationTexts::resumeMonitoringTitle;
}

void ResumePelloraMonitoringIntent::perform() const
{
    reachableViewModel().resumeCapture();
}

QString ClearRecentPelloraHistoryIntent::title()
{
    return automationTexts::clearRecentHistoryTitle;
}

void ClearRecentPelloraHistoryIntent::perform() const
{
    ViewModel &viewModel = reachableViewModel();
    if (!viewModel.waitForWholeHistory())
        throw PelloraIntentError::appUnavailable();
    // The history's own words on what kept the change off the disk.
    if (!viewModel.clearHistory(historyClearRange(range)))
        throw PelloraIntentError::operationFailed(viewModel.persistenceError());
}

} // namespace pellora
