#include "model/PrivacyModels.h"
#include "model/ExcludedApplication.h"
#include "platform/json/Json.h"
#include "platform/workspace/InMemoryWorkspace.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pellora {

namespace {

QIcon coloredIcon(Qt::GlobalColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

json::Value parsed(const char *text)
{
    return json::parseJson(QByteArray(text));
}

TEST(ExcludedApplicationTest, BuiltInListHoldsTheKeepersOfSecretsByTheirDesktopFileIds)
{
    const QList<ExcludedApplication> &list = ExcludedApplication::builtInExclusions();
    const QStringList expected{"1Password:1password",
                               "Bitwarden:bitwarden",
                               "Enpass:enpass",
                               "KeePassXC:org.keepassxc.KeePassXC",
                               "KeePass 2:keepass2",
                               "Proton Pass:proton-pass",
                               "Secrets:org.gnome.World.Secrets",
                               "Passwords and Keys:org.gnome.seahorse.Application",
                               "KWalletManager:org.kde.kwalletmanager5"};
    QStringList actual;
    for (const ExcludedApplication &application : list) {
        actual.append(application.name + u':' + application.bundleIdentifier);
        EXPECT_TRUE(application.isDefault);
        EXPECT_FALSE(application.applicationURLPath);
    }
    EXPECT_EQ(actual, expected);
}

// A list stored by an earlier version names the built-ins by other identifiers: they become
// the current entries, those without a Linux application go, the new built-ins join, and what
// the user added stays. A current list is left as it is.
TEST(ExcludedApplicationTest, ListsOfEarlierVersionsCarryOverToTheCurrentBuiltIns)
{
    const ExcludedApplication added{"org.gnome.gedit", "Text Editor", std::nullopt, false};
    const QList<ExcludedApplication> earlier{
        {"com.apple.keychainaccess", "Keychain Access", std::nullopt, true},
        {"com.agilebits.onepassword7", "1Password 7", std::nullopt, true},
        {"com.1password.1password", "1Password", std::nullopt, true},
        {"com.dashlane.Dashlane", "Dashlane", std::nullopt, true},
        {"org.keepassxc.keepassxc", "KeePassXC", std::nullopt, true},
        added,
    };
    const QList<ExcludedApplication> carried = ExcludedApplication::withCurrentBuiltIns(earlier);
    QStringList identifiers;
    for (const ExcludedApplication &application : carried)
        identifiers << application.bundleIdentifier;
    EXPECT_EQ(identifiers.mid(0, 4), (QStringList{"org.gnome.seahorse.Application", "1password",
                                                  "org.keepassxc.KeePassXC", "org.gnome.gedit"}));
    for (const ExcludedApplication &builtIn : ExcludedApplication::builtInExclusions())
        EXPECT_EQ(carried.count(builtIn), 1) << builtIn.name.toStdString();
    EXPECT_EQ(carried.size(), ExcludedApplication::builtInExclusions().size() + 1);

    QList<ExcludedApplication> current = ExcludedApplication::builtInExclusions().mid(2);
    current.append(added);
    EXPECT_EQ(ExcludedApplication::withCurrentBuiltIns(current), current);
}

TEST(ExcludedApplicationTest, JsonFormWritesThePathOnlyWhenPresent)
{
    const ExcludedApplication chosen{"org.gnome.gedit", "Text Editor",
                                     "/usr/share/applications/org.gnome.gedit.desktop", false};
    EXPECT_EQ(
        json::writeJson(chosen.toJson()),
        QByteArray(R"({"bundleIdentifier":"org.gnome.gedit","name":"Text Editor",)"
                   R"("applicationURLPath":"\/usr\/share\/applications\/org.gnome.gedit.desktop",)"
                   R"("isDefault":false})"));
    EXPECT_EQ(ExcludedApplication::fromJson(chosen.toJson()), chosen);

    const ExcludedApplication builtIn = ExcludedApplication::builtInExclusions().at(3);
    EXPECT_FALSE(builtIn.toJson().contains("applicationURLPath"));
    EXPECT_EQ(ExcludedApplication::listFromJson(
                  ExcludedApplication::listToJson(ExcludedApplication::builtInExclusions())),
              ExcludedApplication::builtInExclusions());
}

TEST(ExcludedApplicationTest, DecodingRequiresEveryFieldButThePath)
{
    EXPECT_EQ(ExcludedApplication::fromJson(
                  parsed(R"({"bundleIdentifier":"a.b","name":"A","isDefault":true})")),
              (ExcludedApplication{"a.b", "A", std::nullopt, true}));
    for (const char *broken :
         {R"({"bundleIdentifier":"a.b","name":"A"})",
          R"({"bundleIdentifier":"a.b","isDefault":true})", R"({"name":"A","isDefault":true})",
          R"({"bundleIdentifier":"a.b","name":"A","isDefault":"yes"})",
          R"({"bundleIdentifier":"a.b","name":"A","isDefault":true,
                                   "applicationURLPath":7})"}) {
        EXPECT_THROW(ExcludedApplication::fromJson(parsed(broken)), json::JsonDecodingError)
            << broken;
    }
    // One bad entry spoils the whole list.
    EXPECT_THROW(ExcludedApplication::listFromJson(parsed(
                     R"([{"bundleIdentifier":"a","name":"A","isDefault":true},{"name":"B"}])")),
                 json::JsonDecodingError);
}

TEST(ExcludedApplicationTest, EqualityAndHashingCoverEveryField)
{
    const ExcludedApplication base{"a.b", "A", std::nullopt, false};
    ExcludedApplication withPath = base;
    withPath.applicationURLPath = QString();
    ExcludedApplication renamed = base;
    renamed.name = "B";
    ExcludedApplication builtIn = base;
    builtIn.isDefault = true;
    for (const ExcludedApplication &other : {withPath, renamed, builtIn}) {
        EXPECT_NE(base, other);
        EXPECT_NE(qHash(base), qHash(other));
    }
    EXPECT_EQ(base, (ExcludedApplication{"a.b", "A", std::nullopt, false}));
    EXPECT_EQ(qHash(base), qHash(ExcludedApplication{"a.b", "A", std::nullopt, false}));
    EXPECT_EQ(base.id(), QStringLiteral("a.b"));
}

class IconResolutionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        keepassxc = folder.filePath("org.keepassxc.KeePassXC.desktop");
        QFile(keepassxc).open(QIODevice::WriteOnly);
        workspace.installApplication("org.keepassxc.KeePassXC", keepassxc, coloredIcon(Qt::green));
    }

    QString makeFile(const QString &name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir folder;
    InMemoryWorkspace workspace;
    QString keepassxc;
};

TEST_F(IconResolutionTest, StoredPathDecidesAloneWhenPresent)
{
    const QString chosen = makeFile("Chosen.DESKTOP");
    const QIcon chosenIcon = coloredIcon(Qt::blue);
    workspace.setIcon(chosen, chosenIcon);
    ASSERT_TRUE(QDir(folder.path()).mkdir("KeePassXC"));
    const QString notAnApplication = folder.filePath("KeePassXC");

    const std::optional<QIcon> icon =
        ExcludedApplication{"org.keepassxc.keepassxc", "KeePassXC",
                            folder.path() + "/KeePassXC/../Chosen.DESKTOP", false}
            .resolvedApplicationIcon(workspace);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->cacheKey(), chosenIcon.cacheKey());

    // A folder without the extension, or a desktop file that is gone: no icon, even though the
    // identifier names an installed application.
    for (const QString &path : {notAnApplication, folder.filePath("Removed.desktop")}) {
        EXPECT_FALSE((ExcludedApplication{"org.keepassxc.keepassxc", "KeePassXC", path, false}
                          .resolvedApplicationIcon(workspace)))
            << path.toStdString();
    }
}

TEST_F(IconResolutionTest, EntryWithoutPathIsFoundByItsIdentifier)
{
    const std::optional<QIcon> icon =
        ExcludedApplication::builtInExclusions().at(3).resolvedApplicationIcon(workspace);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->cacheKey(), workspace.iconForFile(keepassxc)->cacheKey());
    EXPECT_FALSE(ExcludedApplication::builtInExclusions().at(5).resolvedApplicationIcon(workspace));
}

TEST(PrivacyStatusTest, EqualityComparesCaseAndPauseEnd)
{
    const Date noon = Date::fromSecondsSinceReferenceDate(800000000);
    EXPECT_EQ(ClipboardPrivacyStatus::active(), ClipboardPrivacyStatus::active());
    EXPECT_EQ(ClipboardPrivacyStatus::pausedUntil(noon), ClipboardPrivacyStatus::pausedUntil(noon));
    EXPECT_NE(ClipboardPrivacyStatus::pausedUntil(noon),
              ClipboardPrivacyStatus::pausedUntil(noon.adding(0.001)));
    EXPECT_NE(ClipboardPrivacyStatus::active(), ClipboardPrivacyStatus::monitoringDisabled());
    EXPECT_NE(ClipboardPrivacyStatus::pausedIndefinitely(), ClipboardPrivacyStatus::active());
    EXPECT_EQ(ClipboardPrivacyStatus::pausedUntil(noon).pausedUntilDate(), noon);
    EXPECT_FALSE(ClipboardPrivacyStatus::pausedIndefinitely().pausedUntilDate());
}

TEST(PrivacyStatusTest, AutomaticPasteAvailabilityTestsTheConditionsInOrder)
{
    using A = AutomaticPasteAvailability;
    const struct {
        PelloraPermissionSnapshot snapshot;
        A expected;
    } cases[] = {
        {{true, true, false}, A::ready},
        {{false, true, true}, A::accessibilityRequired},
        {{false, false, false}, A::accessibilityRequired},
        {{true, false, true}, A::restartRequired},
        {{true, true, true}, A::secureInputActive},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(automaticPasteAvailability(testCase.snapshot), testCase.expected);
    EXPECT_EQ((PelloraPermissionSnapshot{true, false, true}),
              (PelloraPermissionSnapshot{true, false, true}));
    EXPECT_NE((PelloraPermissionSnapshot{true, false, true}),
              (PelloraPermissionSnapshot{true, false, false}));
}

TEST(PrivacyStatusTest, PauseChoicesParseTheirExactRawValues)
{
    QStringList rawValues;
    for (CapturePauseChoice choice : allCapturePauseChoices) {
        rawValues.append(capturePauseChoiceRawValue(choice));
        EXPECT_EQ(capturePauseChoiceFromRawValue(rawValues.last()), choice);
        EXPECT_EQ(qHash(choice), qHash(capturePauseChoiceRawValue(choice)));
    }
    EXPECT_EQ(rawValues, (QStringList{"fifteenMinutes", "oneHour", "indefinitely"}));
    EXPECT_FALSE(capturePauseChoiceFromRawValue(u"OneHour"));
    EXPECT_FALSE(capturePauseChoiceFromRawValue(u""));
}

} // namespace

} // namespace pellora
