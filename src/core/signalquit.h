#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a queued QCoreApplication::quit(): the handler only writes a
// byte to a socket pair, and the event loop does the rest, so no Qt code runs in the handler.
class SignalQuit : public QObject
{
    Q_OBJECT
public:
    explicit SignalQuit(QObject *parent = nullptr);
    ~SignalQuit() override;

    // False when the socket pair or the handlers could not be set up.
    bool install();

signals:
    void signalled(int signum);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
