#include "settings/AboutSettingsModel.h"

#include "settings/AboutSettingsTexts.h"

#include "platform/updater/UpdateFeed.h"

// The build number comes from the build (src/settings/CMakeLists.txt); without one the pane
// shows the fallback.
#ifndef PELLORA_BUILD_NUMBER
#define PELLORA_BUILD_NUMBER ""
#endif

namespace pellora {

namespace texts = aboutSettingsTexts;

QString textOr(QStringView value, QStringView fallback)
{
    const QStringView trimmed = value.trimmed();
    return (trimmed.isEmpty() ? fallback : trimmed).toString();
}

QString appVersionString()
{
    return textOr(runningApplicationVersion(), texts::fallbackVersion);
}

QString appBuildNumber()
{
    return textOr(QStringLiteral(PELLORA_BUILD_NUMBER), texts::fallbackBuild);
}

QString versionLine(QStringView version, QStringView build)
{
    QString line = texts::versionPrefix.toString();
    line.append(version).append(texts::buildSeparator).append(build);
    return line;
}

QUrl secureAddressOfHost(QStringView host)
{
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(host.toString());
    return address;
}

QUrl websiteAddress()
{
    return secureAddressOfHost(texts::productHost);
}

QUrl developerAddress()
{
    return secureAddressOfHost(texts::makerHost);
}

QUrl downloadAddress()
{
    QUrl address = websiteAddress();
    address.setPath(texts::downloadPath.toString());
    return address;
}

} // namespace pellora
