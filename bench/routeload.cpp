/*
 * Drives a server on the loopback address through pairs of TCP sockets, one sending and one
 * receiving, and measures how many stamped lines come through and how late. connectAll() must
 * succeed first: it logs in or subscribes with blocking reads, hands the sockets to epoll and
 * builds a message template for each pair. run() keeps a window of lines in flight for throughput,
 * while probe() sends one line at a time for latency. Both queue lines with appendLine(), send
 * them with flush() and get the stamps back through takeMessages().
 */
#include "routeload.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string_view>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const std::string marker = "_BenchLine ";
// A stamp is zero-padded to 19 digits, the most a positive int64_t can have, so filling it in does
// not change a message's length. The RESP length prefix that connectAll() writes once into the
// template therefore stays right.
constexpr size_t stampDigits = 19;
constexpr int loginTimeoutMs = 10000;

int64_t nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Reads the 19 digits after the marker; -1 stands for a payload without the marker, cut short
// within the stamp or holding a non-digit there. The callers take a negative stamp as a damaged
// line.
int64_t parseStamp(std::string_view payload)
{
    const size_t at = payload.find(marker);
    if (at == std::string_view::npos || at + marker.size() + stampDigits > payload.size())
        return -1;
    int64_t v = 0;
    for (size_t i = 0; i < stampDigits; ++i) {
        const char c = payload[at + marker.size() + i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// One RESP value at pos: 1 complete (end set, top-level bulk strings of an array collected),
// 0 incomplete, -1 malformed.
int parseResp(const std::string &s, size_t pos, size_t &end, std::vector<std::string_view> &bulks,
              bool top = true)
{
    // On 0 the caller parses again from the same pos once more bytes have come, so strings already
    // added to bulks must be dropped before that.
    if (pos >= s.size())
        return 0;
    const size_t crlf = s.find("\r\n", pos + 1);
    if (crlf == std::string::npos)
        return 0;
    const char type = s[pos];
    const long n = std::strtol(s.c_str() + pos + 1, nullptr, 10);
    switch (type) {
    case '+':
    case '-':
    case ':':
        end = crlf + 2;
        return 1;
    case '$': {
        if (n < 0) {
            end = crlf + 2;
            return 1;
        }
        const size_t data = crlf + 2;
        // With "$5\r\nhello\r\n" at position 0, crlf is 2, the data starts at 4 and end becomes
        // 11. A shorter buffer means that the rest has not arrived yet.
        if (data + size_t(n) + 2 > s.size())
            return 0;
        if (!top)
            bulks.emplace_back(s.data() + data, size_t(n));
        end = data + size_t(n) + 2;
        return 1;
    }
    // Each element starts where the one before ended, and an incomplete or malformed one decides
    // the result for the whole array. The views in bulks point into s and hold only until s is
    // changed.
    case '*': {
        size_t at = crlf + 2;
        for (long i = 0; i < n; ++i) {
            size_t e = 0;
            const int r = parseResp(s, at, e, bulks, false);
            if (r <= 0)
                return r;
            at = e;
        }
        end = at;
        return 1;
    }
    default:
        return -1;
    }
}

} // namespace

RouteLoad::RouteLoad(const Options &options)
    : m_opt(options)
{
}

RouteLoad::~RouteLoad()
{
    for (Conn &c : m_conns) {
        if (c.fd >= 0)
            ::close(c.fd);
    }
    if (m_epoll >= 0)
        ::close(m_epoll);
}

// The pair number is padded to three digits, so names have one width for pairs 0 to 999, which
// connectAll() relies on for m_stampOffset. With the tag "a", pair 7 sends as "bas007" and
// receives as "bar007".
std::string RouteLoad::senderName(int pair) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "b%ss%03d", m_opt.tag.c_str(), pair);
    return buf;
}

std::string RouteLoad::receiverName(int pair) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "b%sr%03d", m_opt.tag.c_str(), pair);
    return buf;
}

int RouteLoad::openSocket()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        m_error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    // Both servers are measured for latency too: no client-side Nagle delay.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_opt.port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        m_error =
            "connect to 127.0.0.1:" + std::to_string(m_opt.port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool RouteLoad::writeAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = std::string("send: ") + std::strerror(errno);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool RouteLoad::readLineBlocking(int fd, std::string &line)
{
    // Only used before the sockets turn non-blocking; Conn::in is not involved yet.
    line.clear();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, loginTimeoutMs);
        if (r <= 0) {
            m_error = r == 0 ? "no answer from the server within 10 s" : std::strerror(errno);
            return false;
        }
        // One byte per call, so nothing after the line end is taken from the socket; what follows
        // stays there for run() and probe().
        char c = 0;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n <= 0) {
            m_error =
                "the server closed the connection" + (line.empty() ? "" : " after [" + line + "]");
            return false;
        }
        if (c == '\n')
            return true;
        if (c != '\r')
            line += c;
    }
}

bool RouteLoad::loginRelay(Conn &c, const std::string &name)
{
    const std::string key = "key-" + name;
    {
        // The inner scope closes the stream, which writes out the key, before the name and key are
        // sent to the server.
        std::ofstream f(m_opt.keyDir + "/" + name + ".key");
        f << key << "\n";
        if (!f) {
            m_error = "can't write the key file of " + name + " in " + m_opt.keyDir;
            return false;
        }
    }
    std::string line;
    if (!readLineBlocking(c.fd, line)) // the challenge; one key, so any number selects it
        return false;
    if (!writeAll(c.fd, name + " " + key + "\n") || !readLineBlocking(c.fd, line))
        return false;
    if (line.rfind("System>" + name + " Ok:", 0) != 0) {
        m_error = "login of " + name + " refused: " + line;
        return false;
    }
    return true;
}

bool RouteLoad::subscribeRedis(Conn &c)
{
    const std::string ch = receiverName(c.pair);
    const std::string cmd =
        "*2\r\n$9\r\nSUBSCRIBE\r\n$" + std::to_string(ch.size()) + "\r\n" + ch + "\r\n";
    if (!writeAll(c.fd, cmd))
        return false;
    // The confirmation: "*3", "$9", "subscribe", the channel as a bulk string, ":1".
    std::string line;
    for (int i = 0; i < 6; ++i) {
        if (!readLineBlocking(c.fd, line))
            return false;
        // An error reply is a single line starting with "-", so it is told apart here instead of
        // waiting for five more lines.
        if (i == 0 && line != "*3") {
            m_error = "SUBSCRIBE answered with [" + line + "]";
            return false;
        }
    }
    return true;
}

// A pair owns two neighbouring slots of m_conns, 2 * p for the sender and 2 * p + 1 for the
// receiver, so pair 3 has slots 6 and 7. The same index goes to epoll as user data, and
// updateInterest(), run() and probe() work it out again. Receivers are subscribed before any line
// is sent, because Redis drops a message that has no subscriber. On false the sockets opened so
// far stay in m_conns for the destructor to close.
bool RouteLoad::connectAll()
{
    m_epoll = ::epoll_create1(0);
    if (m_epoll < 0) {
        m_error = std::string("epoll: ") + std::strerror(errno);
        return false;
    }
    m_conns.assign(size_t(2 * m_opt.pairs), Conn{});
    m_pairs.assign(size_t(m_opt.pairs), Pair{});
    m_templates.clear();
    for (int p = 0; p < m_opt.pairs; ++p) {
        for (int side = 0; side < 2; ++side) {
            Conn &c = m_conns[size_t(2 * p + side)];
            c.pair = p;
            c.sender = side == 0;
            c.fd = openSocket();
            if (c.fd < 0)
                return false;
            if (m_opt.protocol == Protocol::Relay) {
                if (!loginRelay(c, c.sender ? senderName(p) : receiverName(p)))
                    return false;
            } else if (!c.sender && !subscribeRedis(c)) {
                return false;
            }
            if (!setNonBlocking(c.fd)) {
                m_error = "can't make a socket non-blocking";
                return false;
            }
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u32 = uint32_t(2 * p + side);
            if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.fd, &ev) != 0) {
                m_error = std::string("epoll_ctl: ") + std::strerror(errno);
                return false;
            }
        }

        // The same payload for both servers: relay header, marker, send time, padding.
        std::string payload = senderName(p) + ">" + receiverName(p) + " " + marker +
                              std::string(stampDigits, '0') + " ";
        // One byte is kept for the relay's newline, so a padded relay line has lineSize bytes in
        // all: with lineSize 200 the payload grows to 199. A payload that is already as long gets
        // no padding.
        if (int(payload.size()) < m_opt.lineSize - 1)
            payload.append(size_t(m_opt.lineSize - 1) - payload.size(), 'x');
        std::string tmpl;
        if (m_opt.protocol == Protocol::Relay) {
            tmpl = payload + "\n";
        } else {
            const std::string ch = receiverName(p);
            tmpl = "*3\r\n$7\r\nPUBLISH\r\n$" + std::to_string(ch.size()) + "\r\n" + ch + "\r\n$" +
                   std::to_string(payload.size()) + "\r\n" + payload + "\r\n";
        }
        // The last pair's offset is used for all templates, so the text before the stamp must have
        // the same length in each pair.
        m_stampOffset = tmpl.find(marker) + marker.size();
        m_templates.push_back(std::move(tmpl));
    }
    return true;
}

// Only queues the line; flush() sends it. The stamp overwrites the zeros of the copied template,
// counted from where this copy begins, as out may still hold unsent lines. The memcpy leaves out
// the terminating zero of digits.
void RouteLoad::appendLine(Conn &sender, int64_t stamp)
{
    const std::string &t = m_templates[size_t(sender.pair)];
    const size_t at = sender.out.size();
    sender.out += t;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%019lld", static_cast<long long>(stamp));
    std::memcpy(&sender.out[at + m_stampOffset], digits, stampDigits);
}

void RouteLoad::updateInterest(Conn &c)
{
    // epoll is level-triggered here, so EPOLLOUT is asked for only while bytes are waiting; on an
    // idle socket it would wake epoll_wait() all the time.
    const bool want = c.outPos < c.out.size();
    if (want == c.wantWrite)
        return;
    c.wantWrite = want;
    epoll_event ev{};
    ev.events = want ? uint32_t(EPOLLIN | EPOLLOUT) : uint32_t(EPOLLIN);
    // EPOLL_CTL_MOD replaces the user data as well, so the index into m_conns must be given again.
    ev.data.u32 = uint32_t(2 * c.pair + (c.sender ? 0 : 1));
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
}

// Sends as much as the socket takes and returns true even if bytes are left; updateInterest() then
// asks for EPOLLOUT, and run() calls again when there is room. False means that send() failed,
// with the reason in m_error.
bool RouteLoad::flush(Conn &c)
{
    while (c.outPos < c.out.size()) {
        const ssize_t n =
            ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
        if (n > 0) {
            c.outPos += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        m_error = std::string("send: ") + std::strerror(errno);
        return false;
    }
    if (c.outPos == c.out.size()) {
        c.out.clear();
        c.outPos = 0;
    }
    updateInterest(c);
    return true;
}

void RouteLoad::takeMessages(Conn &c, std::vector<int64_t> &sentNs)
{
    if (m_opt.protocol == Protocol::Relay) {
        for (;;) {
            const size_t nl = c.in.find('\n', c.inPos);
            if (nl == std::string::npos)
                break;
            sentNs.push_back(parseStamp(std::string_view(c.in).substr(c.inPos, nl - c.inPos)));
            c.inPos = nl + 1;
        }
    } else {
        std::vector<std::string_view> bulks;
        for (;;) {
            bulks.clear();
            size_t end = 0;
            const int r = parseResp(c.in, c.inPos, end, bulks);
            if (r == 0)
                break;
            // After malformed data the start of the next message can't be found, so the rest of
            // the buffer is dropped and reported as one damaged line.
            if (r < 0) {
                sentNs.push_back(-1);
                c.inPos = c.in.size();
                break;
            }
            if (bulks.size() == 3 && bulks[0] == "message")
                sentNs.push_back(parseStamp(bulks[2]));
            c.inPos = end;
        }
    }
    if (c.inPos == c.in.size()) {
        c.in.clear();
        c.inPos = 0;
    } else if (c.inPos > (1u << 16)) {
        // Taking the used part off the front moves the rest, so it waits until more than 65536
        // bytes have been used. The views into c.in are no longer needed here.
        c.in.erase(0, c.inPos);
        c.inPos = 0;
    }
}

// Sends linesPerPair lines on each pair, with at most window of them on their way at a time. The
// window must be at least 1, or nothing is sent and the deadline ends the run. The connections are
// kept and the counters start at zero, so a completed run can be followed by another.
RouteLoad::Result RouteLoad::run(int linesPerPair, int window, bool keepLatencies)
{
    Result res;
    const uint64_t perPair = uint64_t(linesPerPair);
    const uint64_t total = perPair * uint64_t(m_opt.pairs);
    if (keepLatencies)
        res.latenciesUs.reserve(total);
    for (Pair &p : m_pairs)
        p = Pair{};

    auto refill = [&](int pair) {
        Pair &p = m_pairs[size_t(pair)];
        Conn &s = m_conns[size_t(2 * pair)];
        const int64_t now = nowNs();
        // With window 4, 10 lines sent and 8 received, two more are queued. The batch shares one
        // stamp, so the time a line waits in out counts towards its latency.
        while (p.sent < perPair && p.sent - p.received < uint64_t(window)) {
            appendLine(s, now);
            ++p.sent;
        }
        return flush(s);
    };

    const int64_t start = nowNs();
    const int64_t deadline = start + int64_t(m_opt.timeoutMs) * 1000000;
    for (int p = 0; p < m_opt.pairs; ++p) {
        if (!refill(p)) {
            res.error = m_error;
            return res;
        }
    }

    std::vector<epoll_event> events(size_t(2 * m_opt.pairs));
    std::vector<int64_t> stamps;
    char buf[65536];
    uint64_t received = 0;
    int64_t last = start;
    while (received < total) {
        if (nowNs() > deadline) {
            res.error = "time-out: " + std::to_string(received) + " of " + std::to_string(total) +
                        " lines arrived";
            return res;
        }
        // The wait ends after 1 s at the latest, so that the deadline is checked even when nothing
        // arrives. On EINTR n is -1 and the loop below is passed over.
        const int n = ::epoll_wait(m_epoll, events.data(), int(events.size()), 1000);
        if (n < 0 && errno != EINTR) {
            res.error = std::string("epoll_wait: ") + std::strerror(errno);
            return res;
        }
        for (int i = 0; i < n; ++i) {
            Conn &c = m_conns[events[size_t(i)].data.u32];
            if (events[size_t(i)].events & EPOLLOUT) {
                if (!flush(c)) {
                    res.error = m_error;
                    return res;
                }
            }
            if (!(events[size_t(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                continue;
            for (;;) {
                const ssize_t got = ::recv(c.fd, buf, sizeof buf, 0);
                if (got > 0) {
                    if (c.sender) {
                        // Redis confirms every PUBLISH with its receiver count; the relay
                        // only writes to a sender to refuse one of its lines.
                        if (m_opt.protocol == Protocol::Relay) {
                            res.error = "the relay answered a sender: " +
                                        std::string(buf, size_t(std::min<ssize_t>(got, 200)));
                            return res;
                        }
                        continue;
                    }
                    c.in.append(buf, size_t(got));
                    continue;
                }
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                res.error = "the server closed a connection";
                return res;
            }
            if (c.sender)
                continue;
            stamps.clear();
            takeMessages(c, stamps);
            if (stamps.empty())
                continue;
            // The batch shares one arrival time. The latest one ends the measured span, so
            // res.seconds runs from just before the first send to the last arrival.
            const int64_t now = nowNs();
            last = now;
            for (int64_t s : stamps) {
                if (s < 0) {
                    res.error = "a line arrived damaged";
                    return res;
                }
                if (keepLatencies)
                    res.latenciesUs.push_back(double(now - s) / 1000.0);
            }
            m_pairs[size_t(c.pair)].received += stamps.size();
            received += stamps.size();
            if (!refill(c.pair)) {
                res.error = m_error;
                return res;
            }
        }
    }
    res.ok = true;
    res.lines = received;
    res.seconds = double(last - start) / 1e9;
    return res;
}

// Sends count lines in turn over the pairs, each only after the one before has arrived, so that no
// line queues behind another; with 4 pairs, probe 5 uses pair 1. Nothing may be left in flight
// from run(), since an extra line would fail the check for exactly one stamp.
RouteLoad::Result RouteLoad::probe(int count)
{
    Result res;
    res.latenciesUs.reserve(size_t(count));
    std::vector<int64_t> stamps;
    char buf[65536];
    const int64_t start = nowNs();
    for (int k = 0; k < count; ++k) {
        const int pair = k % m_opt.pairs;
        Conn &s = m_conns[size_t(2 * pair)];
        Conn &r = m_conns[size_t(2 * pair + 1)];
        appendLine(s, nowNs());
        // flush() also returns true when the socket buffer is full, so it is called until the line
        // is out.
        while (s.outPos < s.out.size()) {
            if (!flush(s)) {
                res.error = m_error;
                return res;
            }
        }
        stamps.clear();
        while (stamps.empty()) {
            pollfd p{r.fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0) {
                res.error = "probe " + std::to_string(k) + " did not arrive within 5 s";
                return res;
            }
            const ssize_t got = ::recv(r.fd, buf, sizeof buf, 0);
            // EAGAIN and EINTR only mean trying again, while 0 is the server's close. A line may
            // come in pieces, so the loop goes on until takeMessages() finds a whole one.
            if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR))) {
                res.error = "the server closed a connection";
                return res;
            }
            if (got > 0)
                r.in.append(buf, size_t(got));
            takeMessages(r, stamps);
        }
        const int64_t now = nowNs();
        if (stamps.size() != 1 || stamps[0] < 0) {
            res.error = "probe " + std::to_string(k) + " arrived damaged or twice";
            return res;
        }
        res.latenciesUs.push_back(double(now - stamps[0]) / 1000.0);
        // Redis's ":1" confirmations pile up on the sender; take them away now and then.
        if (m_opt.protocol == Protocol::Redis && k % 64 == 63) {
            // Happens after probes 63, 127 and so on. The sockets are non-blocking, so the reading
            // ends once a sender has nothing left.
            for (Conn &c : m_conns) {
                if (c.sender)
                    while (::recv(c.fd, buf, sizeof buf, 0) > 0) {
                    }
            }
        }
    }
    res.ok = true;
    res.lines = uint64_t(count);
    res.seconds = double(nowNs() - start) / 1e9;
    return res;
}
