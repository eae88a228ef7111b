#pragma once

#include "platform/updater/UpdateFeedTransport.h"

#include <QList>
#include <QSslCertificate>
#include <memory>

class QNetworkAccessManager;

namespace pellora {

// Fetches the feed with Qt Network over HTTPS only: any other scheme fails before a connection
// is made, redirects never lead to a less safe scheme, and a body over the size limit or a
// server that stops answering ends the request. Lives on the thread whose event loop runs the
// requests.
class QtNetworkUpdateFeedTransport final : public UpdateFeedTransport {
public:
    struct Options {
        // Certificates trusted besides the system's; only tests set them (a throw-away
        // certificate for a feed served on the loopback interface).
        QList<QSslCertificate> additionallyTrustedCertificates;
        int timeoutMilliseconds = 30000;
        qint64 maximumBytes = 256 * 1024;
    };

    QtNetworkUpdateFeedTransport();
    explicit QtNetworkUpdateFeedTransport(Options options);
    ~QtNetworkUpdateFeedTransport() override;

    void fetch(const QUrl &address, Completion done) override;

private:
    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_network; // made on the first request
};

} // namespace pellora
