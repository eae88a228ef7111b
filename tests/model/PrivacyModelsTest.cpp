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

TEST(ExcludedApplicationTest, BuiltInListHoldsTheElevenPasswordManagersInOrder)
{
    const QList<ExcludedApplication> &list = ExcludedApplication::builtInExclusions();
    const QStringList expected{
        "Passwords:com.apple.Passwords",     "Keychain Access:com.apple.keychainaccess",
        "1Password:com.1password.1password", "1Password 7:com.agilebits.onepassword7",
        "Bitwarden:com.bitwarden.desktop",   "Dashlane:com.dashlane.Dashlane",
        "KeePassXC:org.keepassxc.keepassxc", "LastPass:com.lastpass.LastPass",
        "Enpass:in.sinew.Enpass-Desktop",    "Proton Pass:me.proton.pass",
        "Secrets:com.outercorner.Secrets"};
    QStringList actual;
    for (const ExcludedApplication &application : list) {
        actual.append(application.name + u':' + application.bundleIdentifier);
        EXPECT_TRUE(application.isDefault);
        EXPECT_FALSE(application.applicationURLPath);
    }
    EXPECT_EQ(actual, expected);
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

    const ExcludedApplication builtIn = ExcludedApplication::builtInExclusions().at(6);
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
        workspace.installApplication("org.keepassxc.keepassxc", keepassxc, coloredIcon(Qt::green));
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
        ExcludedApplication::builtInExclusions().at(6).resolvedApplicationIcon(workspace);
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
