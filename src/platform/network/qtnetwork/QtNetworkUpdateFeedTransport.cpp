#include "platform/network/qtnetwork/QtNetworkUpdateFeedTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

namespace pellora {

namespace {

// Runs the completion once, whichever of the reply's signals comes first.
struct PendingFetch {
    UpdateFeedTransport::Completion done;

    void finish(FeedFetchResult result)
    {
        if (!done)
            return;
        UpdateFeedTransport::Completion completion = std::move(done);
        done = nullptr;
        completion(std::move(result));
    }
};

} // namespace

QtNetworkUpdateFeedTransport::QtNetworkUpdateFeedTransport()
    : QtNetworkUpdateFeedTransport(Options{})
{
}

QtNetworkUpdateFeedTransport::QtNetworkUpdateFeedTransport(Options options)
    : m_options(std::move(options))
{
}

QtNetworkUpdateFeedTransport::~QtNetworkUpdateFeedTransport() = default;

void QtNetworkUpdateFeedTransport::fetch(const QUrl &address, Completion done)
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    auto pending = std::make_shared<PendingFetch>(PendingFetch{std::move(done)});
    if (address.scheme() != QLatin1String("https") || address.host().isEmpty()) {
        QTimer::singleShot(0, m_network.get(), [pending] {
            pending->finish(FeedFetchResult::failed(QStringLiteral("not an https address")));
        });
        return;
    }

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(m_options.timeoutMilliseconds);
    if (!m_options.additionallyTrustedCertificates.isEmpty()) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(m_options.additionallyTrustedCertificates);
        request.setSslConfiguration(configuration);
    }

    QNetworkReply *reply = m_network->get(request);
    const qint64 maximumBytes = m_options.maximumBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, pending, maximumBytes](qint64 received, qint64 total) {
                         if (received <= maximumBytes && total <= maximumBytes)
                             return;
                         pending->finish(FeedFetchResult::failed(QStringLiteral("too large")));
                         reply->abort();
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, pending, maximumBytes] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            pending->finish(FeedFetchResult::failed(reply->errorString()));
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299) {
            pending->finish(FeedFetchResult::failed(QStringLiteral("HTTP status %1").arg(status)));
            return;
        }
        const QByteArray body = reply->read(maximumBytes + 1);
        if (body.size() > maximumBytes) {
            pending->finish(FeedFetchResult::failed(QStringLiteral("too large")));
            return;
        }
        pending->finish(FeedFetchResult::succeeded(body));
    });
}

} // namespace pellora
