#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QMetaType>
#include <QString>
#include <QStringList>

Q_DECLARE_LOGGING_CATEGORY(lcRelay)

// Kind of a relay message, told by the first character of its body.
enum class AMsgType : int { Ans = 0, Event = 1, Ask = 2, None = 3 };

// Numbers of the messages the relay client knows; the main window switches on them.
namespace MsgId {
enum Value : int {
    Hello = 0,
    Help = 1,
    IsBusy = 2,
    Connected = 3,
    Disconnected = 4,
    EvChangerMoving = 5,
    EvMovingCurTh = 6,
    EvStartMeas = 7,
    EvEndDarkMeas = 8,
    EvEndMeas = 9,
    EvStartQMeas = 10,
    EvEndQMeas = 11,
    EvErrStartXAFSMeas = 12,
    EvErrRemote = 13,
    EvErrChangerMove = 14,
    ListNodes = 15,
    RemoteOn = 16,
    GetBlockNum = 17,
    // 18 is not used
    NotInTable = 19,
};
}

// One received relay line «from>to body», taken apart. Parsing never fails: a line without a
// '>' header or without a body stays invalid.
class AMsg
{
public:
    AMsg() = default;
    explicit AMsg(const QString &line);

    bool valid = false;
    QString line;
    QString fromTo;
    QString body;
    QString from;
    QString to;
    QString fromNode;
    QString fromCh;
    QString fromName;
    QString toNode;
    QString toCh;
    QString toName;
    QString msg;
    QString firstParam;
    QStringList params;
    QString paramText;
    AMsgType type = AMsgType::None;
    int id = MsgId::NotInTable;
};

Q_DECLARE_METATYPE(AMsg)

// "node" or "node.sub": the name a line is sent from.
QString joinNodeName(const QString &node, const QString &sub);

// The text of one outgoing line, "from>to body". A CR or LF in any part becomes a blank, so one
// message can never go out as two relay lines.
QString composeText(const QString &from, const QString &to, const QString &body);

// The same line as written to the relay: Latin-1 (unmappable characters become '?') plus "\n".
QByteArray composeLine(const QString &from, const QString &to, const QString &body);

// Latin-1 bytes of an already composed text plus "\n", with CR and LF made blanks.
QByteArray encodeLine(const QString &text);
