#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

namespace pellora {

// The identity the About pane shows: version and build of this build, the version line and the
// fixed web addresses.

// The project's version, as the updater compares it; "1.0" when the build has none.
QString appVersionString();
// The build number the build was configured with, "1" when it has none.
QString appBuildNumber();

// value, or fallback when value is empty or only white space.
QString textOr(QStringView value, QStringView fallback);
// "Version <version> · Build <build>".
QString versionLine(QStringView version, QStringView build);

// The secure web address of a host ("https://<host>").
QUrl secureAddressOfHost(QStringView host);
QUrl websiteAddress();
QUrl developerAddress();
// The download page of the product's host.
QUrl downloadAddress();

} // namespace pellora
