/*
 * Serves one prepared byte stream to a single TCP client from a thread of its own. start() opens
 * the listening socket and then starts serve(), which accepts, plays the optional login, sends the
 * stream and waits for the client to close. The owner reads port() after start(), connects, and
 * calls wait() before error(), as m_error belongs to the thread until it has ended.
 */
#include "linefeeder.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool sendAll(int fd, const char *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a vanished client into an error return; SIGPIPE would by default end
        // the whole process.
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

LineFeeder::~LineFeeder()
{
    // serve() uses m_listen, and a std::thread that is still joinable must not be destroyed, so
    // the join comes before the close.
    wait();
    if (m_listen >= 0)
        ::close(m_listen);
}

bool LineFeeder::start(std::string stream, const std::string &acceptName)
{
    m_stream = std::move(stream);
    m_acceptName = acceptName;
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in addr, so the kernel picks a free one, and getsockname() reads it back
    // for port().
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 1) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        m_error = std::string("listen: ") + std::strerror(errno);
        return false;
    }
    m_port = ntohs(addr.sin_port);
    // The thread reads m_stream and m_acceptName, so both are set before it starts.
    m_thread = std::thread(&LineFeeder::serve, this);
    return true;
}

void LineFeeder::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::string LineFeeder::error() const
{
    return m_failed ? m_error : std::string();
}

void LineFeeder::serve()
{
    auto fail = [this](const std::string &why) {
        m_error = why;
        m_failed = true;
    };
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0)
        return fail("no client connected within 30 s");
    const int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0)
        return fail(std::string("accept: ") + std::strerror(errno));

    if (!m_acceptName.empty()) {
        const std::string challenge = "7\n";
        sendAll(fd, challenge.data(), challenge.size());
        char c = 0;
        for (;;) { // the key line; any key will do
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 30000) <= 0 || ::recv(fd, &c, 1, 0) != 1) {
                ::close(fd);
                return fail("no key line from the client");
            }
            if (c == '\n')
                break;
        }
        const std::string ok = "System>" + m_acceptName + " Ok: welcome\n";
        sendAll(fd, ok.data(), ok.size());
    }
    if (!sendAll(fd, m_stream.data(), m_stream.size())) {
        ::close(fd);
        return fail("the client went away before the stream was sent");
    }
    // Until the client has read everything and closes: closing first would cut the stream.
    char buf[4096];
    for (;;) {
        pollfd q{fd, POLLIN, 0};
        // The 120 s apply to each wait, not to the whole transfer.
        if (::poll(&q, 1, 120000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
    }
    ::close(fd);
}
