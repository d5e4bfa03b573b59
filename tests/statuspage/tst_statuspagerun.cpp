// The status page's API while the whole program runs a schedule against the relay and the
// simulated node: what it reports must follow the run and agree with the main window.

#include "beamline.h"
#include "drillsupport.h"
#include "httpclient.h"

#include "exec/prompt.h"
#include "exec/prompter.h"
#include "mainwindow/body.h"
#include "mainwindow/statuspagelink.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"
#include "statuspage/statusserver.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace HttpTest;

namespace {

// Long enough for the program to take, whose shortest accepted token has 16 characters. The token
// file and the bearer header are both made from this constant, so they can't drift apart.
const QByteArray token = "night-run-token-0123456789";
// Holds no comma and no quote, so it fits into one field of the schedule and of the journal
// unchanged. It has to stand before schedule, which is built from it when the program starts.
const QString hostile = QStringLiteral("<img src=x onerror=alert(1)>");

const QByteArray schedule =
    "1,Cu-foil,Cu foil,,page-1.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,300,1,eV,"
    "R-300,4665,0.300107\n"
    "2," +
    hostile.toUtf8() +
    ",hostile name,,page-2.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,300,1,eV,"
    "R-300,4665,0.300107\n"
    "3,Zn-foil,Zn foil,,page-3.dat,Zn,K,-,-,-,Quick,Trans,standard,XANES,MyBlock.prm,120,1,eV,"
    "R-300,2666,0.300113\n";

// Listening on port 0 lets the system choose an unused port. The probe closes as it goes out of
// scope, so the number can be put into the configuration before the program itself listens on it.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The window's colour of a line, in the API's words.
QString windowColour(const ScheduleEdit *line)
{
    // Looks for the colour triple as text, spaces after the commas included, so a style sheet
    // written in another form falls through to "none". The first match wins.
    const QString sheet = line->styleSheet();
    if (sheet.contains(QLatin1String("211, 255, 241")))
        return QStringLiteral("running");
    if (sheet.contains(QLatin1String("176, 192, 192")))
        return QStringLiteral("finished");
    if (sheet.contains(QLatin1String("255, 192, 192")))
        return QStringLiteral("failed");
    return QStringLiteral("none");
}

} // namespace

// Each test makes its own Beamline, starts it through startBeamline(), drives it with button
// presses and reads the result through status(). The port, the token file and the colours last
// seen in the window are shared through the members.
class TestStatusPageRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void apiFollowsTheRun();
    void operatorStopIsReported();
    void promptIsShownWhileTheRunWaits();
    void noPageWithoutAValidToken_data();
    void noPageWithoutAValidToken();

private:
    bool startBeamline(Beamline &line, const QStringList &simArgs);
    QJsonObject status();
    // Every line's colour in the API is the one the window showed when it answered.
    void compareColours(const QJsonObject &s);

    QTemporaryDir m_dir;
    // Chosen anew for each test, then used twice: in the program's configuration and in the
    // requests.
    quint16 m_port = 0;
    // Belongs to the latest status request only, as each one replaces it. It is in schedule order,
    // so its index matches the API's lines.
    QStringList m_windowColours;
};

// Qt Test calls this before each test and each data row, so a token file spoilt by
// noPageWithoutAValidToken() is put right for the next one.
void TestStatusPageRun::init()
{
    QVERIFY(Drill::writePrivateFile(m_dir.filePath(QStringLiteral("token")), token + '\n'));
    m_port = freePort();
}

// Returns false both when the program can't be set up and when it came up without a status server.
// noPageWithoutAValidToken() wants the second case and so checks the body and the log as well.
bool TestStatusPageRun::startBeamline(Beamline &line, const QStringList &simArgs)
{
    // Must come before setUp(), which brings up the program with this configuration. For port
    // 45123 the first line reads STATUS_HTTP_PORT 45123; the path is quoted so that a space in it
    // does no harm.
    line.setExtraConfig(QStringLiteral("STATUS_HTTP_PORT %1\nSTATUS_HTTP_TOKEN_FILE \"%2\"\n")
                            .arg(m_port)
                            .arg(m_dir.filePath(QStringLiteral("token")))
                            .toUtf8());
    if (!line.setUp(schedule, simArgs)) {
        qWarning().noquote() << line.error();
        return false;
    }
    StatusServer *server = line.body()->statusPage()->server();
    if (!server)
        return false;
    // The run goes on while an answer travels: the window is looked at when the answer is made.
    Body *body = line.body();
    connect(server, &StatusServer::statusRequested, this, [this, body] {
        m_windowColours.clear();
        for (ScheduleLine *l : body->schedule())
            m_windowColours << windowColour(body->editorOf(l));
    });
    return true;
}

// Any answer but 200 gives an empty object, which callers can tell from a real status. Each call
// also refills m_windowColours through the connection made in startBeamline().
QJsonObject TestStatusPageRun::status()
{
    const HttpReply r = get(m_port, "/api/status", bearer(token));
    if (r.status != 200)
        return QJsonObject();
    return QJsonDocument::fromJson(r.body).object();
}

// Call it with the result of the latest status(), with no other request between, or the two sides
// come from different moments. The sizes are compared first, which keeps the index in range. A
// failure marks the test as failed but returns only from this helper.
void TestStatusPageRun::compareColours(const QJsonObject &s)
{
    const QJsonArray lines = s.value(QLatin1String("lines")).toArray();
    QCOMPARE(lines.size(), m_windowColours.size());
    for (int i = 0; i < lines.size(); ++i) {
        QCOMPARE(lines.at(i).toObject().value(QLatin1String("colour")).toString(),
                 m_windowColours.at(i));
    }
}

void TestStatusPageRun::apiFollowsTheRun()
{
    Beamline line;
    QVERIFY(startBeamline(line, {QStringLiteral("--time-scale"), QStringLiteral("0.01")}));
    Body &body = *line.body();

    QJsonObject s = status();
    QCOMPARE(s.value(QStringLiteral("state")).toString(), QStringLiteral("idle"));
    QCOMPARE(s.value(QStringLiteral("relay")).toString(), QStringLiteral("connected"));
    QVERIFY(s.value(QStringLiteral("current")).isNull());
    const QJsonArray lines = s.value(QStringLiteral("lines")).toArray();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1).toObject().value(QStringLiteral("sample")).toString(), hostile);
    QCOMPARE(lines.at(2).toObject().value(QStringLiteral("elementEdge")).toString(),
             QStringLiteral("Zn-K"));
    QCOMPARE(lines.at(0).toObject().value(QStringLiteral("scanType")).toString(),
             QStringLiteral("Quick"));
    QVERIFY(lines.at(0).toObject().value(QStringLiteral("estimatedSeconds")).toInt() > 300);
    QCOMPARE(lines.at(0).toObject().value(QStringLiteral("state")).toString(),
             QStringLiteral("pending"));
    QCOMPARE(s.value(QStringLiteral("flags")).toArray().size(), 12);
    QVERIFY(s.value(QStringLiteral("flags"))
                .toArray()
                .at(0)
                .toObject()
                .value(QStringLiteral("on"))
                .toBool()); // target ready

    line.press("Go");
    // What the page says as the run goes, one entry per change.
    QList<int> currentSeen;
    QList<int> doneSeen;
    bool sawRemaining = false;
    bool sawMeasuring = false;
    // finishes() gets its first entry when the run ends. Until then the page is polled, and only
    // changes are recorded, since the number of answers per line depends on timing.
    while (line.finishes().isEmpty()) {
        s = status();
        QVERIFY(!s.isEmpty());
        // The run may have ended while the request was under way. The state could then already be
        // "finished", which the check below doesn't accept, so this answer is left out.
        if (!line.finishes().isEmpty())
            break;
        const QString state = s.value(QStringLiteral("state")).toString();
        // "idle" is still allowed, because an answer may be made before the run has left that
        // state.
        QVERIFY2(state == QLatin1String("running") || state == QLatin1String("waiting") ||
                     state == QLatin1String("idle"),
                 qPrintable(state));
        const QJsonObject current = s.value(QStringLiteral("current")).toObject();
        // A null "current" turns into an empty object and its number into 0, so 0 means that no
        // line is being run. Real numbers start at 1, hence the number - 1 below.
        const int number = current.value(QStringLiteral("number")).toInt();
        // Repeats are folded: answers of 1, 1, 2, 2, 3 are kept as 1, 2, 3. A step back to an
        // earlier line would be added and break the comparison after the loop.
        if (number > 0 && (currentSeen.isEmpty() || currentSeen.last() != number)) {
            currentSeen << number;
            QCOMPARE(current.value(QStringLiteral("sample")).toString(),
                     body.schedule().at(number - 1)->toStringList().value(1));
        }
        const QJsonObject progress = s.value(QStringLiteral("progress")).toObject();
        if (progress.value(QStringLiteral("active")).toBool()) {
            QCOMPARE(progress.value(QStringLiteral("total")).toInt(), 3);
            const int done = progress.value(QStringLiteral("done")).toInt();
            if (doneSeen.isEmpty() || doneSeen.last() != done)
                doneSeen << done;
            // Both texts must be there in the same answer; one such answer during the run is
            // enough.
            sawRemaining = sawRemaining ||
                           (!progress.value(QStringLiteral("remaining")).toString().isEmpty() &&
                            !progress.value(QStringLiteral("finishClock")).toString().isEmpty());
        }
        if (number > 0) {
            // The running line is coloured as running, in the API as in the window.
            const QJsonObject l =
                s.value(QStringLiteral("lines")).toArray().at(number - 1).toObject();
            if (l.value(QStringLiteral("colour")).toString() == QLatin1String("running"))
                sawMeasuring =
                    sawMeasuring || !current.value(QStringLiteral("stage")).toString().isEmpty();
            compareColours(s);
        }
        // Runs the event loop, without which the run could not move on between two polls.
        QTest::qWait(50);
    }
    // Exactly one finish, and a successful one.
    QCOMPARE(line.finishes(), QList<bool>{true});
    QCOMPARE(currentSeen, (QList<int>{1, 2, 3}));
    // Three values such as 0, 1, 2 are enough: the final 3 may never be seen here, as the loop
    // stops once the run has finished. It is checked on the answer below.
    QVERIFY2(doneSeen.size() >= 3, qPrintable(QString::number(doneSeen.size())));
    for (int i = 1; i < doneSeen.size(); ++i)
        QVERIFY(doneSeen.at(i) > doneSeen.at(i - 1));
    QVERIFY(sawRemaining);
    QVERIFY(sawMeasuring);

    s = status();
    QCOMPARE(s.value(QStringLiteral("state")).toString(), QStringLiteral("finished"));
    QVERIFY(s.value(QStringLiteral("current")).isNull());
    QCOMPARE(s.value(QStringLiteral("progress")).toObject().value(QStringLiteral("done")).toInt(),
             3);
    for (const QJsonValue &l : s.value(QStringLiteral("lines")).toArray())
        QCOMPARE(l.toObject().value(QStringLiteral("state")).toString(), QStringLiteral("done"));
    compareColours(s);
    QCOMPARE(s.value(QStringLiteral("lines"))
                 .toArray()
                 .at(2)
                 .toObject()
                 .value(QStringLiteral("colour"))
                 .toString(),
             QStringLiteral("finished"));
    QVERIFY(!s.value(QStringLiteral("log")).toArray().isEmpty());
    QVERIFY(s.value(QStringLiteral("log")).toArray().size() <= 50);

    // The journal of the run, as CSV: the header and one row per line.
    const HttpReply journal = get(m_port, "/api/journal", bearer(token));
    QCOMPARE(journal.status, 200);
    QCOMPARE(journal.header("Content-Type"), QByteArray("text/csv; charset=utf-8"));
    // Without trimmed() the last line break would give a fifth, empty row. Row 0 is the header, so
    // schedule line n is at index n.
    const QList<QByteArray> rows = journal.body.trimmed().split('\n');
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.at(0).startsWith("start,end,line"));
    QVERIFY(rows.at(2).contains(hostile.toUtf8()));
}

void TestStatusPageRun::operatorStopIsReported()
{
    Beamline line;
    QVERIFY(startBeamline(line, {QStringLiteral("--time-scale"), QStringLiteral("0.02")}));
    line.press("Go");
    QVERIFY(QTest::qWaitFor(
        [&] {
            return status()
                       .value(QStringLiteral("current"))
                       .toObject()
                       .value(QStringLiteral("number"))
                       .toInt() == 2;
        },
        60000));
    line.press("Stop");
    const QJsonObject s = status();
    QCOMPARE(s.value(QStringLiteral("state")).toString(), QStringLiteral("stopped"));
    const QJsonArray lines = s.value(QStringLiteral("lines")).toArray();
    QCOMPARE(lines.at(0).toObject().value(QStringLiteral("state")).toString(),
             QStringLiteral("done"));
    QCOMPARE(lines.at(1).toObject().value(QStringLiteral("state")).toString(),
             QStringLiteral("stopped"));
    QCOMPARE(lines.at(2).toObject().value(QStringLiteral("state")).toString(),
             QStringLiteral("pending"));
    compareColours(s);
    QCOMPARE(
        s.value(QStringLiteral("progress")).toObject().value(QStringLiteral("active")).toBool(),
        false);
}

void TestStatusPageRun::promptIsShownWhileTheRunWaits()
{
    Beamline line;
    QVERIFY(startBeamline(line, {QStringLiteral("--time-scale"), QStringLiteral("0.01")}));
    Body &body = *line.body();
    // Nobody at the beamline: the prompts stay open.
    disconnect(body.prompts(), &Prompter::changedMsgs, &line, nullptr);
    // Go comes after the disconnect, otherwise a prompt could be answered before the test sees it.
    line.press("Go");
    QVERIFY2(QTest::qWaitFor([&] { return !body.prompts()->prompts().isEmpty(); }, 30000),
             "the run raised no prompt");
    // A copy, since the clicks below empty the prompter's own list while the loop runs.
    const QList<Prompt *> open = body.prompts()->prompts();

    QJsonObject s = status();
    QCOMPARE(s.value(QStringLiteral("state")).toString(), QStringLiteral("waiting"));
    // With several prompts open, the page shows the last one of the list.
    QCOMPARE(s.value(QStringLiteral("prompt")).toString(), open.last()->message());
    QVERIFY(!s.value(QStringLiteral("prompt")).toString().isEmpty());
    QCOMPARE(s.value(QStringLiteral("current")).toObject().value(QStringLiteral("number")).toInt(),
             1);

    for (Prompt *p : open)
        p->findChild<QPushButton *>(QStringLiteral("PromptOk"))->click();
    QVERIFY(QTest::qWaitFor([&] { return body.prompts()->prompts().isEmpty(); }, 5000));
    s = status();
    QCOMPARE(s.value(QStringLiteral("state")).toString(), QStringLiteral("running"));
    QCOMPARE(s.value(QStringLiteral("prompt")).toString(), QString());
    // Ends the run before the Beamline goes out of scope.
    line.press("Stop");
}

void TestStatusPageRun::noPageWithoutAValidToken_data()
{
    QTest::addColumn<QByteArray>("tokenFileContent");
    QTest::addColumn<QString>("reason");
    // Five characters, against the sixteen needed.
    QTest::newRow("short token") << QByteArray("short\n") << QStringLiteral("shorter than 16");
    // Each of the two has sixteen characters and would do alone, so the refusal rests on there
    // being two.
    QTest::newRow("two tokens") << QByteArray("abcdefghijklmnop\nabcdefghijklmnop\n")
                                << QStringLiteral("one token");
}

// A bad token file costs only the page: the program still comes up, and its log gives the reason.
void TestStatusPageRun::noPageWithoutAValidToken()
{
    QFETCH(QByteArray, tokenFileContent);
    QFETCH(QString, reason);
    QVERIFY(Drill::writePrivateFile(m_dir.filePath(QStringLiteral("token")), tokenFileContent));
    Beamline line;
    QVERIFY(!startBeamline(line, {}));
    QVERIFY(line.body());
    const QString log = Drill::logText(*line.body());
    QVERIFY2(log.contains(QLatin1String("No status page")) && log.contains(reason),
             qPrintable(log.right(400)));
    // Sent with the right token, so a server that did listen would not just answer 401 here.
    QCOMPARE(get(m_port, "/api/status", bearer(token), 500).status, 0);
}

DRILL_MAIN(TestStatusPageRun)
#include "tst_statuspagerun.moc"
