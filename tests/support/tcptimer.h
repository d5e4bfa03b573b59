#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace testsupport {

// The kernel's timer on one end of a local IPv4 TCP connection, as /proc/net/tcp shows it.
struct TcpTimer
{
    int type = -1; // 0 none, 1 retransmit, 2 keep-alive; -1 when the connection is not listed
    double secondsLeft = 0;
};

inline TcpTimer tcpTimer(quint16 localPort, quint16 remotePort)
{
    const auto hexPort = [](quint16 port) {
        return QByteArray(":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0'));
    };
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &row : tcp.readAll().split('\n')) {
        const QList<QByteArray> f = row.simplified().split(' ');
        if (f.size() >= 6 && f.at(1).endsWith(hexPort(localPort)) &&
            f.at(2).endsWith(hexPort(remotePort))) {
            // "type:time left", in hex, the time in clock ticks.
            const QList<QByteArray> timer = f.at(5).split(':');
            return {timer.value(0).toInt(nullptr, 16),
                    timer.value(1).toLongLong(nullptr, 16) / double(::sysconf(_SC_CLK_TCK))};
        }
    }
    return {};
}

} // namespace testsupport
