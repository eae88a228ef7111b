// The network transport leaves the machine only over HTTPS, whether linked in or made by the
// network module as the program makes it. Checked against a listener on the loopback address:
// nothing else is ever contacted.
#include "platform/network/qtnetwork/QtNetworkAnalyticsTransport.h"
#include "platform/network/AnalyticsTransportFromModule.h"
#include "support/EventLoop.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <vector>

namespace pellora {
namespace {

void expectOnlyTlsLeaves(AnalyticsTransport &transport)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    std::vector<QByteArray> firstBytes;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = listener.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&firstBytes, socket] {
            firstBytes.push_back(socket->readAll());
            socket->disconnectFromHost();
        });
    });
    const QString address = QStringLiteral("127.0.0.1:%1/events").arg(listener.serverPort());

    transport.postJson(QUrl("http://" + address), R"({"events": []})");
    // A plain request, had it been made, would have been started before the HTTPS one.
    transport.postJson(QUrl("https://" + address), R"({"events": []})");
    ASSERT_TRUE(test::processEventsUntil([&] { return !firstBytes.empty(); }, 10));
    ASSERT_EQ(firstBytes.size(), 1u);
    EXPECT_EQ(firstBytes[0].at(0), char(0x16)) << "a TLS handshake, not a readable request";
    EXPECT_FALSE(firstBytes[0].contains("events"));
}

TEST(QtNetworkAnalyticsTransportTest, RefusesPlainHttpAndSpeaksTlsOverHttps)
{
    QtNetworkAnalyticsTransport linkedIn;
    expectOnlyTlsLeaves(linkedIn);
    AnalyticsTransportFromModule fromModule;
    expectOnlyTlsLeaves(fromModule);
}

} // namespace
} // namespace pellora
