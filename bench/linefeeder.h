#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// A stand-in relay server for one client, on its own thread with plain POSIX sockets so that
// it costs the measured event loop nothing: it listens on 127.0.0.1, optionally plays the
// relay's login (challenge, key line, "System>NAME Ok:"), then writes the whole stream in one
// go and keeps the connection open until the client closes it.
class LineFeeder
{
public:
    LineFeeder() = default;
    ~LineFeeder();
    LineFeeder(const LineFeeder &) = delete;
    LineFeeder &operator=(const LineFeeder &) = delete;

    // acceptName empty: no login, the stream follows the connection at once.
    bool start(std::string stream, const std::string &acceptName);
    uint16_t port() const { return m_port; }
    std::string error() const;
    void wait();

private:
    void serve();

    int m_listen = -1;
    uint16_t m_port = 0;
    std::string m_stream;
    std::string m_acceptName;
    std::thread m_thread;
    std::atomic<bool> m_failed{false};
    std::string m_error; // written by the thread before m_failed, read after wait()
};
