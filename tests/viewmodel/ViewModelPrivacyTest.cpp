// Privacy controls: the status and its line, pauses, the ignore-next-copy window at its
// boundaries, the exclusion list and the privacy guide.
#include "viewmodel/ViewModelFixture.h"

#include "viewmodel/PrivacyTexts.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

class ViewModelPrivacyTest : public ViewModelTest {
protected:
    ViewModelPrivacyTest() { makeViewModel(); }

    static Event privacyAction(const QString &action, QVariantMap more = {})
    {
        more.insert(u"action"_qs, action);
        return {u"privacy_action"_qs, more};
    }
    QStringList excludedIdentifiers() const
    {
        QStringList identifiers;
        for (const ExcludedApplication &application : viewModel->excludedApplications())
            identifiers.append(application.bundleIdentifier);
        return identifiers;
    }
    QList<ExcludedApplication> storedExclusions() const
    {
        const std::optional<QByteArray> bytes =
            defaults.bytesValue(u"privacy.excludedApplications"_qs);
        return bytes ? ExcludedApplication::listFromJson(json::parseJson(*bytes))
                     : QList<ExcludedApplication>{};
    }
};

TEST_F(ViewModelPrivacyTest, StatusAndItsLine)
{
    ViewModel &model = *viewModel;
    const Date now = clock.now();
    EXPECT_EQ(model.privacyStatus(), ClipboardPrivacyStatus::active());
    EXPECT_EQ(model.privacyStatusText(), u"Clipboard monitoring is active"_qs);

    model.setPauseUntil(now.adding(60));
    EXPECT_EQ(model.privacyStatus(), ClipboardPrivacyStatus::pausedUntil(now.adding(60)));
    EXPECT_EQ(model.privacyStatusText(),
              u"Paused until "_qs +
                  QLocale().toString(now.adding(60).toDateTime().toLocalTime().time(),
                                     QLocale::ShortFormat));
    // The end reached exactly now: active.
    model.setPauseUntil(now);
    EXPECT_EQ(model.privacyStatus(), ClipboardPrivacyStatus::active());

    model.setIsPausedIndefinitely(true);
    EXPECT_EQ(model.privacyStatusText(), u"Clipboard monitoring is paused"_qs);
    // Monitoring off comes before any pause.
    model.setIsMonitoringEnabled(false);
    EXPECT_EQ(model.privacyStatus(), ClipboardPrivacyStatus::monitoringDisabled());
    EXPECT_EQ(model.privacyStatusText(), u"Clipboard monitoring is off"_qs);
}

TEST_F(ViewModelPrivacyTest, RefreshClearsWhatEndedAndAlwaysAnnouncesAChange)
{
    ViewModel &model = *viewModel;
    const Date now = clock.now();
    model.pauseCapture(CapturePauseChoice::fifteenMinutes, now.adding(-900));
    model.setIgnoreNextCopyDeadline(now);
    int changes = 0;
    QObject::connect(&model, &ViewModel::objectWillChange, [&] { ++changes; });

    model.refreshCapturePause(now);
    EXPECT_FALSE(model.pauseUntil());
    EXPECT_FALSE(defaults.contains(u"privacy.pauseUntil"_qs));
    EXPECT_EQ(model.ignoreNextCopyDeadline(), now); // ends at now: still open
    changes = 0;
    model.refreshCapturePause(now);
    EXPECT_EQ(changes, 1);
    model.refreshCapturePause(now.adding(0.001));
    EXPECT_FALSE(model.ignoreNextCopyDeadline());

    // An indefinite pause keeps a passed end date untouched.
    model.setPauseUntil(now.adding(-1));
    model.setIsPausedIndefinitely(true);
    model.refreshCapturePause(now);
    EXPECT_EQ(model.pauseUntil(), now.adding(-1));
}

TEST_F(ViewModelPrivacyTest, PausesReplaceEachOtherAndAreStored)
{
    ViewModel &model = *viewModel;
    const Date now = clock.now();
    model.pauseCapture(CapturePauseChoice::indefinitely, now);
    model.pauseCapture(CapturePauseChoice::fifteenMinutes, now);
    EXPECT_EQ(model.pauseUntil(), now.adding(900));
    EXPECT_FALSE(model.isPausedIndefinitely());
    EXPECT_EQ(defaults.dateValue(u"privacy.pauseUntil"_qs), now.adding(900));
    model.pauseCapture(CapturePauseChoice::oneHour, now);
    EXPECT_EQ(model.pauseUntil(), now.adding(3600));
    model.pauseCapture(CapturePauseChoice::indefinitely, now);
    EXPECT_FALSE(model.pauseUntil());
    EXPECT_FALSE(defaults.contains(u"privacy.pauseUntil"_qs));
    EXPECT_EQ(defaults.boolValue(u"privacy.isPausedIndefinitely"_qs), true);

    model.ignoreNextCopy(now);
    model.resumeCapture();
    EXPECT_EQ(model.privacyStatus(), ClipboardPrivacyStatus::active());
    EXPECT_EQ(defaults.boolValue(u"privacy.isPausedIndefinitely"_qs), false);
    EXPECT_TRUE(model.ignoreNextCopyDeadline());
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{
                  privacyAction(u"capture_paused"_qs, {{u"duration"_qs, u"indefinitely"_qs}}),
                  privacyAction(u"capture_paused"_qs, {{u"duration"_qs, u"fifteenMinutes"_qs}}),
                  privacyAction(u"capture_paused"_qs, {{u"duration"_qs, u"oneHour"_qs}}),
                  privacyAction(u"capture_paused"_qs, {{u"duration"_qs, u"indefinitely"_qs}}),
                  privacyAction(u"ignore_next_copy"_qs), privacyAction(u"capture_resumed"_qs)}));

    // A stored pause is read back at the next start; one that ended meanwhile is cleared.
    model.pauseCapture(CapturePauseChoice::fifteenMinutes, now);
    EXPECT_EQ(makeViewModel().pauseUntil(), now.adding(900));
    clock.advance(900);
    EXPECT_FALSE(makeViewModel().pauseUntil());
    EXPECT_FALSE(defaults.contains(u"privacy.pauseUntil"_qs));
}

TEST_F(ViewModelPrivacyTest, TheIgnoreWindowAtItsBoundaries)
{
    ViewModel &model = *viewModel;
    const Date now = clock.now();
    EXPECT_FALSE(model.consumeIgnoreNextCopy(now));

    model.ignoreNextCopy(now.adding(-600)); // ends exactly now
    EXPECT_TRUE(model.consumeIgnoreNextCopy(now));
    EXPECT_FALSE(model.ignoreNextCopyDeadline());

    model.ignoreNextCopy(now.adding(-601)); // ended a second ago, not yet refreshed
    EXPECT_FALSE(model.consumeIgnoreNextCopy(now));
    EXPECT_FALSE(model.ignoreNextCopyDeadline());

    model.ignoreNextCopy(now.adding(-600));
    takeEvents();
    model.toggleIgnoreNextCopy(now); // still open at now: cancelled
    EXPECT_FALSE(model.ignoreNextCopyDeadline());
    model.setIgnoreNextCopyDeadline(now.adding(-1));
    model.toggleIgnoreNextCopy(now); // passed: a fresh window
    EXPECT_EQ(model.ignoreNextCopyDeadline(), now.adding(600));
    EXPECT_EQ(takeEvents(), (std::vector<Event>{privacyAction(u"ignore_next_copy_cancelled"_qs),
                                                privacyAction(u"ignore_next_copy"_qs)}));
}

TEST_F(ViewModelPrivacyTest, ExclusionsAreKeptSortedByNameAndStored)
{
    ViewModel &model = *viewModel;
    model.setExcludedApplications({});
    takeEvents();
    model.addExcludedApplication(u"b.one"_qs, u"beta"_qs, u"/a/b.desktop"_qs);
    model.addExcludedApplication(u"b.two"_qs, u"Beta"_qs, u"/a/B.desktop"_qs);
    model.addExcludedApplication(u"a.app"_qs, u"Alpha"_qs, u"/a/a.desktop"_qs);
    model.addExcludedApplication(u"z.app"_qs, u"zulu"_qs, u"/a/z.desktop"_qs);
    // Another letter case is another identifier; the same one again changes nothing.
    model.addExcludedApplication(u"A.APP"_qs, u"Gamma"_qs, u"/a/g.desktop"_qs);
    model.addExcludedApplication(u"a.app"_qs, u"Other name"_qs, u"/elsewhere"_qs);
    EXPECT_EQ(excludedIdentifiers(), (QStringList{"a.app", "b.one", "b.two", "A.APP", "z.app"}));
    EXPECT_EQ(storedExclusions(), model.excludedApplications());
    EXPECT_EQ(takeEvents().size(), 5u);

    // Removing one that is not listed still stores and reports.
    defaults.remove(u"privacy.excludedApplications"_qs);
    model.removeExcludedApplication(ExcludedApplication{.bundleIdentifier = u"not.listed"_qs,
                                                        .name = u"x"_qs,
                                                        .applicationURLPath = std::nullopt,
                                                        .isDefault = true});
    EXPECT_EQ(storedExclusions().size(), 5);
    model.removeExcludedApplication(model.excludedApplications().first());
    EXPECT_EQ(excludedIdentifiers(), (QStringList{"b.one", "b.two", "A.APP", "z.app"}));
    EXPECT_EQ(takeEvents(),
              (std::vector<Event>{
                  privacyAction(u"capture_exclusion_removed"_qs,
                                {{u"was_default"_qs, 1}, {u"exclusion_count"_qs, u"2_5"_qs}}),
                  privacyAction(u"capture_exclusion_removed"_qs,
                                {{u"was_default"_qs, 0}, {u"exclusion_count"_qs, u"2_5"_qs}})}));
}

TEST_F(ViewModelPrivacyTest, ChoosingADesktopFileAddsItsApplicationWithoutRunningIt)
{
    ViewModel &model = *viewModel;
    QTemporaryDir folder;
    const QString path = folder.filePath(u"org.example.Vault.desktop"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nName=Vault\nExec=touch " +
               folder.filePath(u"ran"_qs).toUtf8() + "\n");
    file.close();

    model.chooseExcludedApplication(path);
    const auto added =
        std::find_if(model.excludedApplications().cbegin(), model.excludedApplications().cend(),
                     [](const ExcludedApplication &entry) { return entry.name == u"Vault"_qs; });
    ASSERT_NE(added, model.excludedApplications().cend());
    EXPECT_EQ(added->bundleIdentifier, u"org.example.Vault"_qs);
    EXPECT_EQ(added->applicationURLPath, path);
    EXPECT_FALSE(added->isDefault);
    EXPECT_FALSE(QFile::exists(folder.filePath(u"ran"_qs)));
    EXPECT_FALSE(model.persistenceError());

    const QList<ExcludedApplication> before = model.excludedApplications();
    for (const QString &invalid : {folder.path(), folder.filePath(u"missing.desktop"_qs)}) {
        model.setPersistenceError(std::nullopt);
        model.chooseExcludedApplication(invalid);
        EXPECT_EQ(model.persistenceError(), u"Choose a valid Linux application."_qs);
        EXPECT_EQ(model.excludedApplications(), before);
    }
}

TEST_F(ViewModelPrivacyTest, ThePrivacyGuideShowsOnboardingAgain)
{
    ViewModel &model = *viewModel;
    model.openPrivacyGuide();
    EXPECT_TRUE(model.isOnboardingPresented());
    EXPECT_TRUE(model.hasCompletedOnboarding());
    EXPECT_EQ(takeEvents(), (std::vector<Event>{{u"picker_session"_qs,
                                                 {{u"action"_qs, u"privacy_guide_opened"_qs}}}}));
}

} // namespace
} // namespace pellora::viewmodeltest
