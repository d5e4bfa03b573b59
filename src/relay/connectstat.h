#pragma once

#include <QObject>

class QAbstractButton;
class QLabel;

// Holds the relay connection state and shows it on the status label and the connect button.
class ConnectStat : public QObject
{
    Q_OBJECT

public:
    enum State { Disconnected = 0, Connecting = 1, Connected = 2 };

    explicit ConnectStat(QObject *parent = nullptr);

    // Either widget may be null; the button's clicks become askConnect()/askDisconnect().
    void setWidgets(QLabel *label, QAbstractButton *button);
    // An unknown state is stored and leaves both widgets as they are.
    void setState(int s);
    int state() const { return m_state; }

signals:
    void askConnect();
    void askDisconnect();
    void stateChanged(int state);

private slots:
    void connectBClicked();

private:
    QLabel *m_label = nullptr;
    QAbstractButton *m_button = nullptr;
    int m_state = Disconnected;
};
