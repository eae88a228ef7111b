#include "viewmodel/ViewModel.h"

#include "platform/defaults/DefaultsStore.h"
#include "platform/json/Json.h"
#include "services/PelloraAnalytics.h"
#include "viewmodel/EcosystemTexts.h"
#include "viewmodel/ExclusionList.h"

#include <QCollator>

namespace pellora {

namespace {

// Equal under the user's language rules with letter case ignored (accents still count).
bool equalIgnoringCase(const QString &left, const QString &right)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(left, right) == 0;
}

} // namespace

QList<ClipboardItem> ViewModel::snippetClips() const
{
    QList<ClipboardItem> snippets;
    for (const ClipboardItem &item : m_clips) {
        if (item.snippet())
            snippets.append(item);
    }
    return snippets;
}

std::optional<ClipboardItem> ViewModel::snippetForKeyword(const QString &keyword) const
{
    // The history is newest first, so of two snippets with one keyword the newer wins.
    for (const ClipboardItem &item : m_clips) {
        const std::optional<SnippetDefinition> &snippet = item.snippet();
        if (snippet && snippet->isExpansionEnabled && snippet->keyword &&
            equalIgnoringCase(*snippet->keyword, keyword))
            return item;
    }
    return std::nullopt;
}

bool ViewModel::isSnippetExpansionAllowed(const ClipboardItem &item,
                                          const std::optional<QString> &bundleIdentifier,
                                          bool focusedElementIsSecureTextField) const
{
    const std::optional<SnippetDefinition> &snippet = item.snippet();
    if (!snippet)
        return false;
    if (!m_snippetExpansionEnabled || !snippet->isExpansionEnabled ||
        focusedElementIsSecureTextField)
        return false;
    if (!bundleIdentifier)
        return true;
    return !ExclusionList::contains(m_snippetExpansionExcludedApplications, *bundleIdentifier);
}

void ViewModel::addSnippetExpansionExclusion(const QString &desktopFilePath)
{
    std::optional<ExcludedApplication> application =
        ExclusionList::applicationFromDesktopFile(desktopFilePath);
    if (!application) {
        setPersistenceError(SnippetExclusionTexts::invalidApplication.toString());
        return;
    }
    if (ExclusionList::contains(m_snippetExpansionExcludedApplications,
                                application->bundleIdentifier))
        return;
    QList<ExcludedApplication> applications = m_snippetExpansionExcludedApplications;
    applications.append(std::move(*application));
    setSnippetExpansionExcludedApplications(std::move(applications));
    saveSnippetExpansionExclusions();
    sendEvent(AnalyticsEvent::privacyAction,
              ExclusionList::changeParameters(u"snippet_exclusion_added"_qs,
                              m_snippetExpansionExcludedApplications.size()));
}

void ViewModel::removeSnippetExpansionExclusion(const ExcludedApplication &application)
{
    setSnippetExpansionExcludedApplications(ExclusionList::without(m_snippetExpansionExcludedApplications, application.bundleIdentifier));
    saveSnippetExpansionExclusions();
    sendEvent(AnalyticsEvent::privacyAction,
              ExclusionList::changeParameters(u"snippet_exclusion_removed"_qs,
                              m_snippetExpansionExcludedApplications.size()));
}

void ViewModel::saveSnippetExpansionExclusions()
{
    try {
        m_defaults.setBytes(m_userDefaultsKeys.snippetExpansionExcludedApplications,
                            json::writeJson(ExcludedApplication::listToJson(
                                m_snippetExpansionExcludedApplications)));
    } catch (const std::exception &error) {
        setPersistenceError(SnippetExclusionTexts::saveFailedPrefix.toString() +
                            describeError(error));
    }
}

} // namespace pellora
