/*
 * Sets the four keep-alive options on a socket and reports success only when the system accepted
 * them all.
 */
#include "core/tcpkeepalive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

bool TcpKeepAlive::enable(qintptr fd)
{
    if (fd < 0)
        return false;
    const int s = int(fd);
    const int on = 1;
    bool ok = ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0;
    // The call stands before "&& ok" so that it still runs after an earlier setting failed.
    ok = ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idleS, sizeof idleS) == 0 && ok;
    ok = ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &intervalS, sizeof intervalS) == 0 && ok;
    ok = ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) == 0 && ok;
    return ok;
}
