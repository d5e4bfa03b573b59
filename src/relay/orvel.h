#pragma once

#include "relay/amsg.h"
#include "relay/keyfile.h"
#include "relay/msgtable.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QStringList>

class ConnectStat;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTcpSocket;

// The relay client: a one-row settings strip that owns the TCP connection to the relay server,
// answers its key challenge, answers Hello/Help/IsBusy itself and hands every other message to
// its owner.
class Orvel : public QFrame
{
    Q_OBJECT

public:
    explicit Orvel(QWidget *parent = nullptr);
    ~Orvel() override;

    // Longest line accepted from the relay, in bytes; more without a line end drops the
    // connection.
    static constexpr qint64 MaxLineLength = 1024 * 1024;

    // The column titles L01..L06, in that order; the owner may hide them.
    const QList<QWidget *> &titleLabels() const { return m_titleLabels; }

    QString nodeName() const;
    QString keyFile() const;
    QString host() const;
    QString port() const;
    // Like typing into the fields, but without the history entry that finishing an edit writes.
    void setNodeName(const QString &name);
    void setKeyFile(const QString &fileName);
    void setHost(const QString &host);
    void setPort(const QString &port);

    ConnectStat *connectStat() const { return status; }
    int connectionState() const;
    bool logSendingMsg() const { return m_logSendingMsg; }
    QColor sentLineColour() const { return m_sentLineColour; }
    const MsgTable &msgTable() const { return m_msgTable; }
    // The last connection was closed by connectToOrvel() (the operator's Disconnect), not lost.
    bool closedOnRequest() const { return m_closedOnRequest; }
    // Gives up a connection attempt that has not been accepted yet, reported as timed out.
    void abandonAttempt();

public slots:
    void connectToOrvel();
    bool isConnected() const;

    void sendCmd(const QString &fromCh, const QString &to, const QString &cmd);
    void sendCmdV(const QString &fromCh, const QString &to, const QString &cmd, const QString &val);
    void sendAns(AMsg aMsg, const QString &ans);
    void sendOk(AMsg aMsg);
    void sendEvent(const QString &fromCh, const QString &event);
    void setBusy(bool f);
    bool busy() const { return m_busy; }
    void setLogSendingMsg(bool f) { m_logSendingMsg = f; }

signals:
    void orvelIsReady();
    void orvelIsNotReady();
    void log(const QString &msg, const QColor &c = Qt::black);
    void vlog(const QString &msg, const QColor &c = Qt::black);
    void anyMsg(const AMsg &amsg);
    void anyAns(const AMsg &amsg);
    void anyEvent(const AMsg &amsg);
    void anyAsk(const AMsg &amsg);
    void sendingAnsToOrvel(const QString &ans);
    void sendingEventToOrvel(const QString &msg);
    void sendingAskToOrvel(const QString &msg);
    void notice(const QString &msg, int timeout = 2000, bool warn = false);
    // A connection attempt failed before the relay accepted us: refused, timed out, host not
    // found, or the relay's answer to the login.
    void connectFailed(const QString &reason);

private slots:
    void connectedToOrvel();
    void disconnectedFromOrvel();
    void receive();
    void closeConnection();
    void newHost();
    void newPort();

private:
    void setupForm();
    void fillMsgTable();
    void sendKey(const QString &challenge);
    void readKeyFile();
    bool isAccepted(const QString &line) const;
    void handleMessage(const QString &line);
    void answerHelp(const AMsg &a);
    QString send(const QString &fromNode, const QString &fromCh, const QString &to,
                 const QString &body);
    void recordHistory(const QString &tag, const QString &value);
    void connectionFailed(const QString &reason);

    QGridLayout *gridLayout = nullptr;
    QLabel *L01 = nullptr;
    QLabel *L02 = nullptr;
    QLabel *L03 = nullptr;
    QLabel *L04 = nullptr;
    QLabel *L05 = nullptr;
    QLabel *L06 = nullptr;
    QLabel *L11 = nullptr;
    QLineEdit *nameOnOrvelLE = nullptr;
    QLineEdit *keyFileLE = nullptr;
    QLineEdit *hostLE = nullptr;
    QLineEdit *portLE = nullptr;
    QPushButton *connectB = nullptr;
    QLabel *statusL = nullptr;

    QTcpSocket *socket = nullptr;
    ConnectStat *status = nullptr;
    KeyFile m_keys;
    bool m_busy = false;
    bool m_logSendingMsg = false;
    QColor m_sentLineColour{0, 200, 120};
    QList<QWidget *> m_titleLabels;
    MsgTable m_msgTable;
    bool m_closedOnRequest = false;
    bool m_attemptFailed = false; // this attempt's failure is reported already
    QString m_lastFailure;        // logged once, until it changes or a connection succeeds
};
