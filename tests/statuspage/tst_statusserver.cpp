/*
 * Tests the status server over local TCP connections, without the main program around it. Every
 * test gets a fresh snapshot and a server listening on a port of its own, set up in init() and
 * torn down in cleanup(). The tests send requests, some of them malformed on purpose, and check
 * the status code, headers and body that come back. Where a case needs it, they first change the
 * snapshot, the limits or the access rules directly, and the next answers must show the change.
 * The token has to be set before the server starts, and the server has to go before the snapshot
 * it was given.
 */
#include "httpclient.h"

#include "statuspage/statusserver.h"
#include "statuspage/statussnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTranslator>

using namespace HttpTest;

namespace {
// Twenty characters, so that its first sixteen make a wrong token that still has an acceptable
// length. It needs no percent-encoding, as the tests put it into addresses as it is.
const QByteArray token = "0123456789abcdef-XYZ";
}

class TestStatusServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedWithoutTheToken_data();
    void refusedWithoutTheToken();
    void tokenInTheAddressBuysACookie();
    void closesWhenAsked();
    void expiredCookieIsRefused();
    void filesAndApi_data();
    void filesAndApi();
    void nothingButGet();
    void oversizedRequests_data();
    void oversizedRequests();
    void connectionLimit();
    void idleConnectionsAreDropped();
    void repeatedFailuresAreSlowedDown();
    void statusFollowsTheSnapshot();
    void doesNotStartWithoutTokenOrPort();
    void textsInTheProgramsLanguage();

private:
    void checkCommonHeaders(const HttpReply &r);
    QByteArray cookieFromToken();

    // Handed to the server as a plain pointer and deleted here, so it must outlive m_server.
    StatusSnapshot *m_snapshot = nullptr;
    StatusServer *m_server = nullptr;
    quint16 m_port = 0;
};

void TestStatusServer::init()
{
    m_snapshot = new StatusSnapshot;
    m_server = new StatusServer(m_snapshot);
    // start() fails without a token, as doesNotStartWithoutTokenOrPort() shows, so this comes
    // first.
    m_server->access().setToken(token);
    // A fixed journal; filesAndApi() looks for its second row in the answer.
    m_server->setJournalSource([] { return QByteArray("start,end\n1,2\n"); });
    // Port 0 lets the system choose, so the real number is known only after the start and is read
    // back below.
    QVERIFY(m_server->start(QHostAddress::LocalHost, 0));
    m_port = m_server->port();
    QVERIFY(m_port != 0);
}

void TestStatusServer::cleanup()
{
    // The server first, because it holds a pointer to the snapshot.
    delete m_server;
    delete m_snapshot;
    m_server = nullptr;
    m_snapshot = nullptr;
}

// Called for good answers, refusals and errors alike: these headers must not depend on how a
// request ends. A failed comparison returns only from this helper, though the test still counts as
// failed.
void TestStatusServer::checkCommonHeaders(const HttpReply &r)
{
    QCOMPARE(r.header("Content-Security-Policy"), QByteArray("default-src 'self'"));
    QCOMPARE(r.header("X-Content-Type-Options"), QByteArray("nosniff"));
    QCOMPARE(r.header("Cache-Control"), QByteArray("no-store"));
}

// Buys a session the way a browser would and keeps what stands before the first semicolon. From
// "tolvane_session=abc; HttpOnly" that is "tolvane_session=abc", ready to be sent back in a Cookie
// header.
QByteArray TestStatusServer::cookieFromToken()
{
    const HttpReply r = get(m_port, "/?token=" + token);
    const QByteArray setCookie = r.header("Set-Cookie");
    return setCookie.left(setCookie.indexOf(';'));
}

void TestStatusServer::refusedWithoutTheToken_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("headers");

    QTest::newRow("nothing") << QByteArray("/api/status") << QByteArray();
    QTest::newRow("nothing, page") << QByteArray("/") << QByteArray();
    // The same 401 as for a known path, not a 404, so an answer without the token doesn't tell
    // which paths exist.
    QTest::newRow("nothing, unknown path") << QByteArray("/etc/passwd") << QByteArray();
    // Differs from the token only in the case of the last letter.
    QTest::newRow("wrong bearer") << QByteArray("/api/status") << bearer("0123456789abcdef-XYz");
    // The first sixteen of twenty characters are right, so a comparison that stopped at the
    // shorter length would let it in.
    QTest::newRow("bearer of a prefix") << QByteArray("/api/journal") << bearer(token.left(16));
    QTest::newRow("token as basic credentials")
        << QByteArray("/api/status") << QByteArray("Authorization: Basic " + token + "\r\n");
    // One character short of the token.
    QTest::newRow("wrong token in the address")
        << QByteArray("/?token=0123456789abcdef-XY") << QByteArray();
    QTest::newRow("empty token in the address") << QByteArray("/?token=") << QByteArray();
    // Well formed, but this server never gave it out.
    QTest::newRow("unknown session cookie")
        << QByteArray("/api/status")
        << QByteArray("Cookie: tolvane_session=00112233445566778899aabbccddeeff\r\n");
    // The token buys a session but is not itself the name of one.
    QTest::newRow("token as cookie")
        << QByteArray("/api/status") << QByteArray("Cookie: tolvane_session=" + token + "\r\n");
    // A right token under a wrong scheme does not open the door for the others.
    QTest::newRow("wrong address token beside a right bearer")
        << QByteArray("/api/status?token=nope") << bearer(token);
}

void TestStatusServer::refusedWithoutTheToken()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, headers);
    // Each headers value ends its own line, so the last line break here makes the blank line that
    // ends the header. With no extra headers the request is still complete.
    const HttpReply r = exchange(
        m_port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n", 10000, true);
    QCOMPARE(r.status, 401);
    QVERIFY(r.body.isEmpty());
    QCOMPARE(r.header("WWW-Authenticate"), QByteArray("Bearer"));
    QVERIFY(!r.headers.contains("set-cookie"));
    QVERIFY(r.closed);
    checkCommonHeaders(r);
}

void TestStatusServer::tokenInTheAddressBuysACookie()
{
    // The answer is a redirect to the same address without the token, which then no longer stands
    // in the address bar. The cookie set along with it lets the browser follow the redirect.
    HttpReply r = get(m_port, "/api/status?token=" + token + "&lines=all");
    QCOMPARE(r.status, 303);
    checkCommonHeaders(r);
    // Off the address bar, the rest of the query kept.
    QCOMPARE(r.header("Location"), QByteArray("/api/status?lines=all"));
    const QByteArray setCookie = r.header("Set-Cookie");
    QVERIFY2(setCookie.startsWith("tolvane_session="), setCookie.constData());
    QVERIFY(setCookie.contains("; HttpOnly"));
    QVERIFY(setCookie.contains("; SameSite=Strict"));
    QVERIFY(setCookie.contains("; Path=/"));
    // The cookie carries a value of its own, so reading it does not give away the token.
    QVERIFY(!setCookie.contains(token));

    const QByteArray cookie = setCookie.left(setCookie.indexOf(';'));
    // The session must be found even behind another cookie in the same header.
    r = get(m_port, "/api/status", "Cookie: other=1; " + cookie + "\r\n");
    QCOMPARE(r.status, 200);
    QVERIFY(QJsonDocument::fromJson(r.body).isObject());

    r = get(m_port, "/?token=" + token);
    // With nothing else in the query the question mark goes too.
    QCOMPARE(r.header("Location"), QByteArray("/"));
}

void TestStatusServer::closesWhenAsked()
{
    // HTTP/1.1 keeps a connection open unless one side asks to close it, so both cases are tried:
    // with the header and without.
    HttpReply r = exchange(m_port,
                           "GET /api/status HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                               bearer(token) + "\r\n",
                           10000, true);
    QCOMPARE(r.status, 200);
    QVERIFY(r.closed);
    QCOMPARE(r.header("Connection"), QByteArray("close"));
    // Otherwise the connection stays for the next request.
    r = exchange(m_port, "GET /api/status HTTP/1.1\r\nHost: x\r\n" + bearer(token) + "\r\n", 10000,
                 true);
    QCOMPARE(r.status, 200);
    QVERIFY(!r.closed);
}

void TestStatusServer::expiredCookieIsRefused()
{
    // One second, set before the cookie is bought. The first request below must come within that
    // second, and the wait of 1100 ms then passes it.
    m_server->access().setSessionLifetime(1);
    const QByteArray cookie = cookieFromToken();
    QVERIFY(!cookie.isEmpty());
    QCOMPARE(get(m_port, "/api/status", "Cookie: " + cookie + "\r\n").status, 200);
    QTest::qWait(1100);
    const HttpReply r = get(m_port, "/api/status", "Cookie: " + cookie + "\r\n");
    QCOMPARE(r.status, 401);
    QVERIFY(r.body.isEmpty());
    // The token still works, and buys a new cookie.
    QCOMPARE(get(m_port, "/api/status", bearer(token)).status, 200);
}

// The third column is a piece of text that shows the right content was sent, not just the right
// type. The status row expects "idle" because nothing has touched the new snapshot.
void TestStatusServer::filesAndApi_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("contains");

    QTest::newRow("page") << QByteArray("/") << QByteArray("text/html; charset=utf-8")
                          << QByteArray("<script src=\"/status.js\"");
    QTest::newRow("style") << QByteArray("/status.css") << QByteArray("text/css; charset=utf-8")
                           << QByteArray("@media");
    QTest::newRow("script") << QByteArray("/status.js")
                            << QByteArray("text/javascript; charset=utf-8")
                            << QByteArray("textContent");
    QTest::newRow("status") << QByteArray("/api/status") << QByteArray("application/json")
                            << QByteArray("\"state\":\"idle\"");
    QTest::newRow("texts") << QByteArray("/api/texts") << QByteArray("application/json")
                           << QByteArray("\"lang\":");
    QTest::newRow("journal") << QByteArray("/api/journal") << QByteArray("text/csv; charset=utf-8")
                             << QByteArray("1,2\n");
}

void TestStatusServer::filesAndApi()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, contains);
    const HttpReply r = get(m_port, path, bearer(token));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.header("Content-Type"), type);
    checkCommonHeaders(r);
    QVERIFY2(r.body.contains(contains), r.body.left(200).constData());
    // The page is self-contained: nothing it loads comes from elsewhere.
    QVERIFY(!r.body.contains("http://"));
    QVERIFY(!r.body.contains("https://"));
    // Sample names and messages can hold markup. Setting them as textContent shows them as plain
    // text, while innerHTML would turn them into elements. The check runs on every row, the script
    // included.
    QVERIFY(!r.body.contains("innerHTML"));
}

void TestStatusServer::nothingButGet()
{
    for (const QByteArray method : {"POST", "PUT", "DELETE", "PATCH"}) {
        // The token is right and the two bytes of the body match the announced length, so the
        // method is the only thing left to refuse.
        const HttpReply r = exchange(m_port, method + " /api/status HTTP/1.1\r\nHost: x\r\n" +
                                                 bearer(token) + "Content-Length: 2\r\n\r\n{}");
        QCOMPARE(r.status, 405);
        QCOMPARE(r.header("Allow"), QByteArray("GET"));
        checkCommonHeaders(r);
    }
    // With the right token an unknown path gives 404, where without it the answer is 401.
    const HttpReply r = get(m_port, "/api/start", bearer(token));
    QCOMPARE(r.status, 404);
    checkCommonHeaders(r);
}

void TestStatusServer::oversizedRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    // Read from a default Limits object, which is also what the server under test uses, so the two
    // header rows follow if the default changes.
    const int limit = StatusServer::Limits().maxHeaderBytes;
    const QByteArray start = "GET /api/status HTTP/1.1\r\nHost: x\r\n" + bearer(token);
    // Pads the header to exactly n bytes, final blank line included.
    const auto headerOf = [&](int n) -> QByteArray {
        // The header with an empty padding field, measured so that the rest can be filled up. If
        // it were 90 bytes long and n were 100, ten letters would be added. n must not be smaller
        // than this part.
        const QByteArray fixed = start + "X-Pad: \r\n\r\n";
        return start + "X-Pad: " + QByteArray(n - fixed.size(), 'p') + "\r\n\r\n";
    };
    // The limit itself is still allowed; the next row is refused for a single byte more.
    QTest::newRow("header at the limit") << headerOf(limit) << 200;
    QTest::newRow("header one byte over") << headerOf(limit + 1) << 431;
    // The blank line never comes, so the server has to refuse by what it has received so far
    // instead of waiting for the end of the header.
    QTest::newRow("huge header without end") << start + QByteArray(200000, 'h') << 431;
    // 2000 fields of 8 bytes make 16000 bytes: together they are too much, however small each one
    // is.
    QTest::newRow("many small fields") << start + QByteArray("X-A: b\r\n").repeated(2000) + "\r\n"
                                       << 431;
    // 405 and not 413 shows that a body of 1024 bytes passes the size check and only the method is
    // refused. The copy is needed because replace() changes the array it is called on, and later
    // rows use start again.
    QTest::newRow("body at the limit") << QByteArray(start).replace("GET", "PUT") +
                                              "Content-Length: 1024\r\n\r\n" + QByteArray(1024, 'b')
                                       << 405;
    QTest::newRow("body over the limit")
        << start + "Content-Length: 1025\r\n\r\n" + QByteArray(1025, 'b') << 413;
    // The number doesn't fit into 32 bits, and no body follows. The refusal must come from the
    // announced length alone.
    QTest::newRow("body announced far over the limit")
        << start + "Content-Length: 99999999999\r\n\r\n"
        << 413;
    // Only five bytes of content, but no length is given beforehand, so there is nothing to check
    // against the limit.
    QTest::newRow("body of unknown length")
        << start + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
        << 413;
    // Must not be read as 1: a length that is only partly a number makes the request invalid.
    QTest::newRow("length that is not a number") << start + "Content-Length: 1x\r\n\r\n" << 400;
}

void TestStatusServer::oversizedRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    const HttpReply r = exchange(m_port, request, 10000, status != 200 && status != 405);
    QCOMPARE(r.status, status);
    checkCommonHeaders(r);
    // After these refusals the connection is closed, since what still arrives could not be told
    // apart from a next request. The 405 row was read to its end and is left out.
    if (status >= 400 && status != 405) {
        QVERIFY(r.closed);
        QVERIFY(r.body.isEmpty());
    }
    // The server is fine afterwards.
    QCOMPARE(get(m_port, "/api/status", bearer(token)).status, 200);
}

void TestStatusServer::connectionLimit()
{
    StatusServer::Limits limits;
    limits.maxConnections = 3;
    // Set on the running server before the first connection, so the three sockets below fill it
    // exactly.
    m_server->setLimits(limits);
    QList<QTcpSocket *> idle;
    for (int i = 0; i < limits.maxConnections; ++i) {
        // Owned by the test object, so a check that fails early doesn't lose the sockets.
        idle << new QTcpSocket(this);
        idle.last()->connectToHost(QHostAddress::LocalHost, m_port);
    }
    // Connections are accepted in the event loop, which this macro keeps running until the count
    // is right or time is up.
    QTRY_COMPARE(m_server->openConnections(), limits.maxConnections);

    // The fourth connection is told 503 even with the right token, and it must not stay in the
    // count afterwards.
    HttpReply r = get(m_port, "/api/status", bearer(token));
    QCOMPARE(r.status, 503);
    checkCommonHeaders(r);
    QCOMPARE(m_server->openConnections(), limits.maxConnections);

    // Deleting the socket closes it and frees one of the three places for the next request. It is
    // taken out of the list at the same time, so qDeleteAll() does not delete it again.
    delete idle.takeFirst();
    QTRY_COMPARE(m_server->openConnections(), limits.maxConnections - 1);
    r = get(m_port, "/api/status", bearer(token));
    QCOMPARE(r.status, 200);
    qDeleteAll(idle);
}

void TestStatusServer::idleConnectionsAreDropped()
{
    StatusServer::Limits limits;
    limits.idleMs = 300;
    m_server->setLimits(limits);

    QTcpSocket silent;
    QTcpSocket slow; // a header that never ends, one small piece at a time
    QTcpSocket kept; // answered, then quiet
    silent.connectToHost(QHostAddress::LocalHost, m_port);
    slow.connectToHost(QHostAddress::LocalHost, m_port);
    kept.connectToHost(QHostAddress::LocalHost, m_port);
    QTRY_COMPARE(m_server->openConnections(), 3);
    // A complete request, so this socket tests the quiet time after an answer, while silent never
    // sends anything.
    kept.write("GET /api/status HTTP/1.1\r\nHost: x\r\n" + bearer(token) + "\r\n");
    QTRY_VERIFY(kept.bytesAvailable() > 0);

    QElapsedTimer clock;
    clock.start();
    // A piece every 50 ms is well inside the 300 ms, so a timer restarted by each piece would
    // never run out. After 300 ms only about seven pieces of 8 bytes have been sent, so it is time
    // and not size that ends the connection. The 5000 ms keep the loop from running forever.
    while (slow.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
        slow.write("X-A: b\r\n");
        QTest::qWait(50);
    }
    QCOMPARE(slow.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(silent.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(kept.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(m_server->openConnections(), 0);
}

void TestStatusServer::repeatedFailuresAreSlowedDown()
{
    const QByteArray wrong = bearer("wrong-token-wrong-token");
    // The first failures are free: each is refused in less time than the shortest delay, so it
    // can't have been held back.
    for (int i = 0; i < StatusAccess::freeFailures; ++i) {
        const HttpReply r = get(m_port, "/api/status", wrong);
        QCOMPARE(r.status, 401);
        QVERIFY2(r.elapsedMs < StatusAccess::firstDelayMs, QByteArray::number(r.elapsedMs));
    }
    // From here on each failure makes the next request wait.
    QCOMPARE(get(m_port, "/api/status", wrong).status, 401);
    QCOMPARE(get(m_port, "/api/status", wrong).status, 401);
    // Even the right token waits its turn, then opens and forgets the failures.
    const int wait = m_server->access().delayMs(QHostAddress::LocalHost);
    QVERIFY(wait > StatusAccess::firstDelayMs);
    HttpReply r = get(m_port, "/api/status", bearer(token));
    QCOMPARE(r.status, 200);
    // Allows 50 ms for the time gone by since the delay was read: a wait of 2000 ms must show as
    // at least 1950 ms.
    QVERIFY2(r.elapsedMs >= wait - 50, QByteArray::number(r.elapsedMs));
    QVERIFY(r.closed || r.header("Connection") == "close");
    // A wrong token is refused without delay again, which shows that the right one has reset the
    // count.
    r = get(m_port, "/api/status", wrong);
    QCOMPARE(r.status, 401);
    QVERIFY2(r.elapsedMs < StatusAccess::firstDelayMs, QByteArray::number(r.elapsedMs));
}

void TestStatusServer::statusFollowsTheSnapshot()
{
    // Adds both kinds of quotes and an ampersand to the markup, which must come back unchanged
    // after JSON encoding and decoding.
    const QString hostile = QStringLiteral("<img src=x onerror=alert(1)>\"'&");
    m_snapshot->setFlags({{QStringLiteral("TargetReady"), QStringLiteral("Target is Ready"), true},
                          {QStringLiteral("InXAFSMeas"), QStringLiteral("In XAFS Meas"), false}});
    // The index counts from 0, so this switches on the second flag, which was set up as off.
    m_snapshot->setFlag(1, true);
    m_snapshot->setRunState(StatusSnapshot::RunState::Waiting);
    m_snapshot->setPrompt(QStringLiteral("Change the gases"));
    m_snapshot->setCurrent(
        {2, hostile, QStringLiteral("Cu"), QStringLiteral("K"), QStringLiteral("Quick")});
    m_snapshot->setStage(QStringLiteral("In Meas."));
    StatusSnapshot::Progress p;
    p.active = true;
    p.done = 1;
    p.total = 3;
    // Reported as 125. toInt() gives 0 for a number with a fraction, so the check below also shows
    // that whole seconds are sent.
    p.remainingSeconds = 125.4;
    p.remaining = QStringLiteral("2 min 05 s");
    p.finishAt = QDateTime(QDate(2026, 12, 31), QTime(23, 5));
    m_snapshot->setProgress(p);
    StatusSnapshot::Line line;
    line.number = 2;
    line.sample = hostile;
    line.element = QStringLiteral("Cu");
    line.edge = QStringLiteral("K");
    line.state = QStringLiteral("running");
    line.colour = QStringLiteral("running");
    // One line only, with number 2: it is found at index 0 of the answer, so number and place are
    // separate things.
    m_snapshot->setLines({line});
    // The API gives this state as "connected".
    m_snapshot->setRelayState(2);
    for (int i = 0; i < StatusSnapshot::logLines + 10; ++i)
        m_snapshot->addLog(QStringLiteral("line %1").arg(i), QStringLiteral("#ff0000"));

    const HttpReply r = get(m_port, "/api/status", bearer(token));
    QCOMPARE(r.status, 200);
    const QJsonObject s = QJsonDocument::fromJson(r.body).object();
    QCOMPARE(s.value(QStringLiteral("state")).toString(), QStringLiteral("waiting"));
    QCOMPARE(s.value(QStringLiteral("prompt")).toString(), QStringLiteral("Change the gases"));
    const QJsonObject current = s.value(QStringLiteral("current")).toObject();
    QCOMPARE(current.value(QStringLiteral("number")).toInt(), 2);
    QCOMPARE(current.value(QStringLiteral("sample")).toString(), hostile);
    QCOMPARE(current.value(QStringLiteral("stage")).toString(), QStringLiteral("In Meas."));
    const QJsonObject progress = s.value(QStringLiteral("progress")).toObject();
    QCOMPARE(progress.value(QStringLiteral("done")).toInt(), 1);
    QCOMPARE(progress.value(QStringLiteral("total")).toInt(), 3);
    QCOMPARE(progress.value(QStringLiteral("remainingSeconds")).toInt(), 125);
    QCOMPARE(progress.value(QStringLiteral("finishClock")).toString(), QStringLiteral("23:05"));
    const QJsonArray flags = s.value(QStringLiteral("flags")).toArray();
    QCOMPARE(flags.size(), 2);
    QVERIFY(flags.at(1).toObject().value(QStringLiteral("on")).toBool());
    QCOMPARE(s.value(QStringLiteral("relay")).toString(), QStringLiteral("connected"));
    const QJsonObject l = s.value(QStringLiteral("lines")).toArray().at(0).toObject();
    QCOMPARE(l.value(QStringLiteral("elementEdge")).toString(), QStringLiteral("Cu-K"));
    QCOMPARE(l.value(QStringLiteral("colour")).toString(), QStringLiteral("running"));
    const QJsonArray log = s.value(QStringLiteral("log")).toArray();
    QCOMPARE(log.size(), StatusSnapshot::logLines);
    QCOMPARE(log.last().toObject().value(QStringLiteral("text")).toString(),
             QStringLiteral("line %1").arg(StatusSnapshot::logLines + 9));
    QCOMPARE(log.last().toObject().value(QStringLiteral("colour")).toString(),
             QStringLiteral("#ff0000"));
    QVERIFY(!s.value(QStringLiteral("version")).toString().isEmpty());

    // The prompt is only shown while the run waits for it.
    m_snapshot->setRunState(StatusSnapshot::RunState::Running);
    const QJsonObject running =
        QJsonDocument::fromJson(get(m_port, "/api/status", bearer(token)).body).object();
    QCOMPARE(running.value(QStringLiteral("prompt")).toString(), QString());
}

void TestStatusServer::doesNotStartWithoutTokenOrPort()
{
    // Port 0 would always find a free port, so the missing token is the only reason to fail.
    StatusServer noToken(m_snapshot);
    QVERIFY(!noToken.start(QHostAddress::LocalHost, 0));
    QVERIFY(!noToken.errorString().isEmpty());

    StatusServer taken(m_snapshot);
    taken.access().setToken(token);
    // m_server already listens on this port. After the failure port() must be 0, not the number
    // that was asked for.
    QVERIFY(!taken.start(QHostAddress::LocalHost, m_port));
    QVERIFY(!taken.errorString().isEmpty());
    QCOMPARE(taken.port(), quint16(0));
}

void TestStatusServer::textsInTheProgramsLanguage()
{
    // No translator is installed yet, so these are the program's built-in English texts.
    QJsonObject texts =
        QJsonDocument::fromJson(get(m_port, "/api/texts", bearer(token)).body).object();
    QCOMPARE(texts.value(QStringLiteral("lang")).toString(), QStringLiteral("en"));
    QCOMPARE(texts.value(QStringLiteral("running")).toString(), QStringLiteral("Running"));

    QTranslator japanese;
    QVERIFY(japanese.load(QStringLiteral(":/tolvane_ja_JP")));
    // The server has been running since init(), so the texts must be looked up for each request
    // and not once at the start.
    QCoreApplication::installTranslator(&japanese);
    texts = QJsonDocument::fromJson(get(m_port, "/api/texts", bearer(token)).body).object();
    // Taken out before the checks, because a failing one leaves the function at once and the next
    // tests expect English.
    QCoreApplication::removeTranslator(&japanese);
    QCOMPARE(texts.value(QStringLiteral("lang")).toString(), QStringLiteral("ja"));
    QCOMPARE(texts.value(QStringLiteral("running")).toString(), QStringLiteral("実行中"));
    // Every text the page's markup names is there.
    const QByteArray page = get(m_port, "/", bearer(token)).body;
    static const QRegularExpression named(QStringLiteral("data-text=\"([A-Za-z]+)\""));
    int names = 0;
    // Every key is looked up in the Japanese texts fetched above, so a key without a text shows up
    // by name.
    for (auto m = named.globalMatch(QString::fromUtf8(page)); m.hasNext(); ++names) {
        const QString key = m.next().captured(1);
        QVERIFY2(!texts.value(key).toString().isEmpty(), qPrintable(key));
    }
    // If the markup changed so that the pattern no longer matched, the loop would check nothing
    // and pass; this count prevents that.
    QVERIFY(names > 10);
    // And those the script asks for, none of them empty.
    for (const char *key :
         {"idle",        "running",   "waiting",   "stopped",     "finished",     "failed",
          "progress",    "remaining", "pending",   "lineRunning", "done",         "lineFailed",
          "lineStopped", "skipped",   "connected", "connecting",  "disconnected", "updated",
          "version",     "noAnswer",  "denied"})
        QVERIFY2(!texts.value(QLatin1String(key)).toString().isEmpty(), key);
}

// An application object without a GUI is enough: the server and the snapshot are tested without
// any window.
QTEST_GUILESS_MAIN(TestStatusServer)
#include "tst_statusserver.moc"
