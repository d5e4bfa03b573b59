/*
 * Connects two sockets over loopback, turns keepalive on for the descriptor of each end, and reads
 * the options back with getsockopt(), so the values judged are those the kernel holds. A socket
 * that was never connected must be refused.
 */
#include "core/tcpkeepalive.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// A failed read gives -1, which matches none of the expected values, so it shows up as a failed
// comparison.
int option(qintptr fd, int level, int name)
{
    int value = -1;
    socklen_t size = sizeof value;
    if (::getsockopt(int(fd), level, name, &value, &size) != 0)
        return -1;
    return value;
}

} // namespace

class tst_TcpKeepAlive : public QObject
{
    Q_OBJECT

private slots:
    void setsEveryTimer();
    void noSocket();
};

// Read back from the system, on both ends of a real connection.
void tst_TcpKeepAlive::setsEveryTimer()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which the client then reads from serverPort().
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(10000));
    QVERIFY(server.waitForNewConnection(10000));
    std::unique_ptr<QTcpSocket> accepted(server.nextPendingConnection());
    QVERIFY(accepted);

    for (const qintptr fd : {client.socketDescriptor(), accepted->socketDescriptor()}) {
        QVERIFY(TcpKeepAlive::enable(fd));
        QCOMPARE(option(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        QCOMPARE(option(fd, IPPROTO_TCP, TCP_KEEPIDLE), 30);
        QCOMPARE(option(fd, IPPROTO_TCP, TCP_KEEPINTVL), 10);
        QCOMPARE(option(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
    }
}

void tst_TcpKeepAlive::noSocket()
{
    QTcpSocket unconnected;
    // An unconnected QTcpSocket has the descriptor -1.
    QVERIFY(!TcpKeepAlive::enable(unconnected.socketDescriptor()));
}

QTEST_GUILESS_MAIN(tst_TcpKeepAlive)
#include "tst_tcpkeepalive.moc"
