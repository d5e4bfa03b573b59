#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Load generator for line routing between pairs of clients over loopback: each sender client
// sends fixed-size lines to its partner receiver, with at most `window` lines in flight per
// pair. It speaks either the relay's line protocol (login by key, "S001>R001 body") or Redis's
// RESP (SUBSCRIBE / PUBLISH), so both servers carry the same payload between the same number
// of clients. Plain POSIX sockets and one epoll loop, so that the generator costs far less
// than the server it drives.
class RouteLoad
{
public:
    enum class Protocol { Relay, Redis };

    struct Options
    {
        Protocol protocol = Protocol::Relay;
        uint16_t port = 0;
        int pairs = 100;
        int lineSize = 128; // bytes of one line, line end included
        std::string keyDir; // relay only: the generator writes its nodes' key files there
        std::string tag;    // distinguishes the node names of successive runs
        int timeoutMs = 120000;
    };

    struct Result
    {
        bool ok = false;
        std::string error;
        double seconds = 0;
        uint64_t lines = 0;
        std::vector<double> latenciesUs; // one per line, send to receive
    };

    explicit RouteLoad(const Options &options);
    ~RouteLoad();
    RouteLoad(const RouteLoad &) = delete;
    RouteLoad &operator=(const RouteLoad &) = delete;

    // Connects and logs in (or subscribes) every client. False with the reason in error().
    bool connectAll();
    // Sends linesPerPair lines on every pair, keeping at most `window` of them unreceived.
    Result run(int linesPerPair, int window, bool keepLatencies);
    // One line at a time, round-robin over the pairs, each sent once the last has arrived:
    // the latency of a single line through the server, with every client connected.
    Result probe(int count);
    const std::string &error() const { return m_error; }

private:
    struct Conn
    {
        int fd = -1;
        int pair = 0;
        bool sender = false;
        std::string in;
        size_t inPos = 0;
        std::string out;
        size_t outPos = 0;
        bool wantWrite = false;
    };
    struct Pair
    {
        uint64_t sent = 0;
        uint64_t received = 0;
    };

    int openSocket();
    bool readLineBlocking(int fd, std::string &line);
    bool writeAll(int fd, const std::string &bytes);
    bool loginRelay(Conn &c, const std::string &name);
    bool subscribeRedis(Conn &c);
    std::string senderName(int pair) const;
    std::string receiverName(int pair) const;
    void appendLine(Conn &sender, int64_t nowNs);
    bool flush(Conn &c);
    // Takes whole messages off a receiver's input; returns their payloads' send times.
    void takeMessages(Conn &c, std::vector<int64_t> &sentNs);
    void updateInterest(Conn &c);

    Options m_opt;
    std::string m_error;
    int m_epoll = -1;
    std::vector<Conn> m_conns; // senders at 2 * pair, receivers at 2 * pair + 1
    std::vector<Pair> m_pairs;
    std::vector<std::string> m_templates; // one ready line (or RESP command) per pair
    size_t m_stampOffset = 0;             // where the send time sits in a template
};
