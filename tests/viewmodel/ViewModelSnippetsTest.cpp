// Snippet lookup by typed keyword, where expansion is allowed, and the list of applications
// in which it is off.
#include "viewmodel/ViewModelFixture.h"

#include "platform/json/Json.h"
#include "viewmodel/EcosystemTexts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace pellora::viewmodeltest {
namespace {

ClipboardItem snippetItem(const QString &title, Date date, std::optional<QString> keyword,
                          bool enabled)
{
    return textItem(title, date)
        .updatingSnippet(SnippetDefinition{.folder = std::nullopt,
                                           .keyword = std::move(keyword),
                                           .templateText = title,
                                           .isExpansionEnabled = enabled});
}

class ViewModelSnippetsTest : public ViewModelTest {
protected:
    // Writes a desktop entry into the test folder and gives its path.
    QString desktopFile(const QString &fileName, const QByteArray &contents)
    {
        const QString path = fileSystem.path(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    QList<ExcludedApplication> storedExclusions() const
    {
        const std::optional<QByteArray> data =
            defaults.bytesValue(u"features.snippetExpansionExcludedApplications"_qs);
        if (!data)
            return {};
        return ExcludedApplication::listFromJson(json::parseJson(*data));
    }
};

TEST_F(ViewModelSnippetsTest, KeywordLookupIgnoresCaseSkipsDisabledAndPrefersTheNewest)
{
    storeItems({snippetItem(u"older sig"_qs, clock.now(), u"sig"_qs, true),
                snippetItem(u"no keyword"_qs, clock.now(), std::nullopt, true),
                textItem(u"plain"_qs, clock.now()),
                snippetItem(u"newer sig"_qs, clock.now(), u"Sig"_qs, true),
                snippetItem(u"off"_qs, clock.now(), u"addr"_qs, false)});
    ViewModel &model = makeViewModel();
    takeEvents();

    EXPECT_EQ(titles(model.snippetClips()),
              (QStringList{u"off"_qs, u"newer sig"_qs, u"no keyword"_qs, u"older sig"_qs}));
    ASSERT_TRUE(model.snippetForKeyword(u"SIG"_qs));
    EXPECT_EQ(model.snippetForKeyword(u"SIG"_qs)->title(), u"newer sig"_qs);
    EXPECT_FALSE(model.snippetForKeyword(u"addr"_qs)); // the only one is switched off
    EXPECT_FALSE(model.snippetForKeyword(u""_qs));
    EXPECT_FALSE(model.snippetForKeyword(u"sïg"_qs)); // accents still count
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(ViewModelSnippetsTest, ExpansionRulesInOrder)
{
    ViewModel &model = makeViewModel();
    model.setSnippetExpansionExcludedApplications(
        {{u"org.gnome.Terminal"_qs, u"Terminal"_qs, std::nullopt, false}});
    const ClipboardItem enabled = snippetItem(u"s"_qs, clock.now(), u"s"_qs, true);
    const ClipboardItem disabled = snippetItem(u"d"_qs, clock.now(), u"d"_qs, false);
    const ClipboardItem plain = textItem(u"p"_qs, clock.now());
    const std::optional<QString> unknown;
    const std::optional<QString> terminal = u"org.gnome.Terminal"_qs;

    struct Case {
        bool globallyEnabled;
        const ClipboardItem &item;
        std::optional<QString> application;
        bool secure;
        bool allowed;
    };
    const Case cases[] = {
        {true, plain, unknown, false, false},
        {false, enabled, unknown, false, false},
        {true, disabled, unknown, false, false},
        {true, enabled, unknown, true, false},
        {true, enabled, unknown, false, true},
        {true, enabled, terminal, false, false},
        {true, enabled, u"org.gnome.terminal"_qs, false, true}, // identifiers are exact
        {true, enabled, u"org.gnome.gedit"_qs, false, true},
    };
    for (const Case &c : cases) {
        model.setSnippetExpansionEnabled(c.globallyEnabled);
        EXPECT_EQ(model.isSnippetExpansionAllowed(c.item, c.application, c.secure), c.allowed)
            << c.item.title().toStdString() << " in "
            << c.application.value_or(u"an unknown application"_qs).toStdString();
    }
}

TEST_F(ViewModelSnippetsTest, ExclusionsAreAddedInOrderOnceAndRemovedByIdentifier)
{
    ViewModel &model = makeViewModel();
    takeEvents();
    const QString zed = desktopFile(u"zed.desktop"_qs, "[Desktop Entry]\nName=Zed\n");
    const QString alpha = desktopFile(u"alpha.DESKTOP"_qs, "[Desktop Entry]\nName=Alpha\n");

    model.addSnippetExpansionExclusion(zed);
    model.addSnippetExpansionExclusion(alpha);
    const QList<ExcludedApplication> expected{{u"zed"_qs, u"Zed"_qs, zed, false},
                                              {u"alpha"_qs, u"Alpha"_qs, alpha, false}};
    EXPECT_EQ(model.snippetExpansionExcludedApplications(), expected); // not sorted
    EXPECT_EQ(storedExclusions(), expected);
    const auto added = [](const QString &bucket) {
        return Event{
            u"privacy_action"_qs,
            {{u"action"_qs, u"snippet_exclusion_added"_qs}, {u"exclusion_count"_qs, bucket}}};
    };
    EXPECT_EQ(takeEvents(), (std::vector<Event>{added(u"1"_qs), added(u"2_5"_qs)}));

    // Adding it again changes, stores and reports nothing.
    defaults.remove(u"features.snippetExpansionExcludedApplications"_qs);
    model.addSnippetExpansionExclusion(zed);
    EXPECT_EQ(model.snippetExpansionExcludedApplications().size(), 2);
    EXPECT_TRUE(storedExclusions().isEmpty());
    EXPECT_TRUE(takeEvents().empty());

    // Removing one that is not listed still stores the list and reports the count.
    const auto removed = [](const QString &bucket) {
        return Event{
            u"privacy_action"_qs,
            {{u"action"_qs, u"snippet_exclusion_removed"_qs}, {u"exclusion_count"_qs, bucket}}};
    };
    model.removeSnippetExpansionExclusion({u"other"_qs, u"Other"_qs, std::nullopt, false});
    EXPECT_EQ(storedExclusions(), expected);
    model.removeSnippetExpansionExclusion({u"zed"_qs, u"Renamed"_qs, std::nullopt, false});
    EXPECT_EQ(model.snippetExpansionExcludedApplications(), expected.mid(1));
    EXPECT_EQ(storedExclusions(), expected.mid(1));
    EXPECT_EQ(takeEvents(), (std::vector<Event>{removed(u"2_5"_qs), removed(u"1"_qs)}));

    // A restart reads the list back in its order.
    makeViewModel();
    EXPECT_EQ(viewModel->snippetExpansionExcludedApplications(), expected.mid(1));
}

TEST_F(ViewModelSnippetsTest, FilesThatAreNoApplicationAreRefused)
{
    ViewModel &model = makeViewModel();
    takeEvents();
    const QStringList refused{
        desktopFile(u"notes.txt"_qs, "[Desktop Entry]\nName=Notes\n"),
        desktopFile(u"nameless.desktop"_qs, "[Desktop Entry]\nIcon=x\n"),
        desktopFile(u"garbage.desktop"_qs, "\x01\x02 not an entry"),
        fileSystem.path(u"missing.desktop"_qs),
    };
    for (const QString &path : refused) {
        model.setPersistenceError(std::nullopt);
        model.addSnippetExpansionExclusion(path);
        EXPECT_EQ(model.persistenceError(), u"Choose a valid Linux application."_qs)
            << path.toStdString();
    }
    EXPECT_TRUE(model.snippetExpansionExcludedApplications().isEmpty());
    EXPECT_FALSE(defaults.contains(u"features.snippetExpansionExcludedApplications"_qs));
    EXPECT_TRUE(takeEvents().empty());
}

} // namespace
} // namespace pellora::viewmodeltest
