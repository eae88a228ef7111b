#include "settings/AboutSettingsModel.h"

#include "settings/AboutSettingsTexts.h"

// Both come from the build (src/settings/CMakeLists.txt); a build without them shows the
// fallbacks.
#ifndef PELLORA_VERSION
#define PELLORA_VERSION ""
#endif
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
    return textOr(QStringLiteral(PELLORA_VERSION), texts::fallbackVersion);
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
