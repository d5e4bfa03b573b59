/*
 * Carries SIGINT and SIGTERM from a signal handler into the Qt event loop. onSignal() writes the
 * signal number as one byte into a socket pair, a notifier on the other end wakes readSignal(),
 * and that emits signalled() and queues the quit. The descriptors are global because a handler
 * receives no object, which leaves room for one installed instance at a time.
 */
#include "core/signalquit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalFds[2] = {-1, -1};

extern "C" void onSignal(int signum)
{
    const char c = char(signum);
    // Nothing to do on failure: the pipe is full, so a quit is already pending.
    [[maybe_unused]] ssize_t n = ::write(signalFds[0], &c, 1);
}
} // namespace

SignalQuit::SignalQuit(QObject *parent)
    : QObject(parent)
{
}

SignalQuit::~SignalQuit()
{
    // The default actions come back before the descriptors close, so that no later signal makes
    // the handler write to a closed or reused descriptor.
    if (m_notifier) {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        ::close(signalFds[0]);
        ::close(signalFds[1]);
        signalFds[0] = signalFds[1] = -1;
    }
}

bool SignalQuit::install()
{
    if (m_notifier)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalFds) != 0)
        return false;
    m_notifier = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalQuit::readSignal);

    // The handlers are set last: by then the pair and its notifier exist, so even the first signal
    // has somewhere to go.
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls that can be restarted resume after the handler instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &sa, nullptr) == 0 && sigaction(SIGTERM, &sa, nullptr) == 0;
}

void SignalQuit::readSignal()
{
    char c = 0;
    if (::read(signalFds[1], &c, 1) != 1)
        return;
    emit signalled(int(c));
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}
