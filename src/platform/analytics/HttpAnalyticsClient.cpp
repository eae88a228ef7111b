#include "platform/analytics/HttpAnalyticsClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace pellora {

namespace {
const QString deploymentFile = QStringLiteral("pellora/analytics.json");
}

HttpAnalyticsClient::HttpAnalyticsClient(AnalyticsTransport &transport, QString clientId)
    : m_transport(transport)
    , m_clientId(clientId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                    : std::move(clientId))
{
}

QStringList HttpAnalyticsClient::deploymentDataDirectories()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_DIRS");
    QStringList directories;
    for (const QString &directory : configured.split(':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(directory))
            directories.push_back(directory);
    }
    if (directories.isEmpty())
        directories = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return directories;
}

std::optional<QString>
HttpAnalyticsClient::findDeploymentConfiguration(const QStringList &dataDirectories)
{
    for (const QString &directory : dataDirectories) {
        const QString path = QDir(directory).filePath(deploymentFile);
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> HttpAnalyticsClient::findDeploymentConfiguration()
{
    return findDeploymentConfiguration(deploymentDataDirectories());
}

std::optional<AnalyticsClientOptions> HttpAnalyticsClient::readOptions(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumConfigurationBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maximumConfigurationBytes));
    const QJsonValue endpointValue = document.object().value(QLatin1String("endpoint"));
    if (!endpointValue.isString())
        return std::nullopt;
    const QUrl endpoint(endpointValue.toString(), QUrl::StrictMode);
    // Events leave the machine only over HTTPS.
    if (!endpoint.isValid() || endpoint.scheme() != QLatin1String("https") ||
        endpoint.host().isEmpty())
        return std::nullopt;
    return AnalyticsClientOptions{endpoint};
}

void HttpAnalyticsClient::logEvent(const QString &name, const AnalyticsParameters &parameters)
{
    if (!m_options || !m_collectionEnabled)
        return;
    const QJsonObject event{{QStringLiteral("name"), name},
                            {QStringLiteral("params"), QJsonObject::fromVariantMap(parameters)}};
    const QJsonObject body{{QStringLiteral("client_id"), m_clientId},
                           {QStringLiteral("events"), QJsonArray{event}}};
    m_transport.postJson(m_options->endpoint, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace pellora
