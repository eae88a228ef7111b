#include "platform/network/qtnetwork/QtNetworkAnalyticsTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace pellora {

namespace {
constexpr int transferTimeoutMilliseconds = 15000;
}

QtNetworkAnalyticsTransport::QtNetworkAnalyticsTransport() = default;
QtNetworkAnalyticsTransport::~QtNetworkAnalyticsTransport() = default;

void QtNetworkAnalyticsTransport::postJson(const QUrl &endpoint, const QByteArray &body)
{
    if (endpoint.scheme() != QLatin1String("https") || endpoint.host().isEmpty())
        return;
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setTransferTimeout(transferTimeoutMilliseconds);
    // Never follow a redirect off HTTPS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, body);
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace pellora
