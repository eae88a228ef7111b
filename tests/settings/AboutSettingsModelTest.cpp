// The About pane's identity: the version line with its fallbacks and the fixed addresses.
#include "settings/AboutSettingsModel.h"

#include "platform/updater/UpdateFeed.h"

#include <gtest/gtest.h>

namespace pellora {
namespace {

TEST(VersionLine, JoinsVersionAndBuildWithAMiddleDot)
{
    EXPECT_EQ(versionLine(u"1.4", u"27"), QStringLiteral("Version 1.4 \u00b7 Build 27"));
}

TEST(VersionLine, MissingEntriesFallBack)
{
    EXPECT_EQ(textOr(u"", u"1"), QStringLiteral("1"));
    EXPECT_EQ(textOr(u"  ", u"1.0"), QStringLiteral("1.0"));
    EXPECT_EQ(textOr(u"0.1.0", u"1.0"), QStringLiteral("0.1.0"));
}

TEST(VersionLine, ShowsTheBuildsOwnVersion)
{
    EXPECT_EQ(appVersionString(), runningApplicationVersion());
    EXPECT_FALSE(appBuildNumber().isEmpty());
}

TEST(AboutAddresses, AreSecureAndTheDownloadHasItsFixedPath)
{
    for (const QUrl &address : {websiteAddress(), developerAddress(), downloadAddress()}) {
        EXPECT_TRUE(address.isValid()) << address.toString().toStdString();
        EXPECT_EQ(address.scheme(), QStringLiteral("https"));
    }
    EXPECT_EQ(websiteAddress().toString(), QStringLiteral("https://pellora.app"));
    EXPECT_EQ(downloadAddress().host(), websiteAddress().host());
    EXPECT_EQ(downloadAddress().path(), QStringLiteral("/downloads/"));
}

} // namespace
} // namespace pellora
