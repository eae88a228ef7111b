#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QUrl>

namespace pellora::test {

// A throw-away self-signed certificate for 127.0.0.1 (EC P-256), made with OpenSSL.
struct LoopbackCertificate {
    QSslCertificate certificate;
    QSslKey privateKey;

    static LoopbackCertificate generate();
};

// An HTTPS server on 127.0.0.1 that answers every request with one response. Only the
// loopback interface is ever used.
class LocalFeedServer {
public:
    explicit LocalFeedServer(const LoopbackCertificate &certificate);

    void respond(QByteArray body, int status = 200);
    // The address of the feed on this server.
    QUrl feedUrl() const;
    int requestCount() const { return m_requests; }

private:
    void serve(QSslSocket *socket);

    QSslServer m_server;
    QByteArray m_body;
    int m_status = 200;
    int m_requests = 0;
};

// An address on 127.0.0.1 where nothing listens.
QUrl closedLoopbackUrl();

} // namespace pellora::test
