/*
 * Checks the access rules of the status page: reading the token file, comparing tokens, keeping
 * sessions and delaying an address after repeated failures. The token file tests write real files
 * and special nodes into a temporary directory and look at the returned token and error. Sessions
 * and failures are tested with times passed in as arguments, so expiry and delays are checked
 * without waiting. Within those tests the order of calls matters, since each step builds on the
 * sessions or failures recorded before it.
 */
#include "statuspage/statusaccess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestStatusAccess : public QObject
{
    Q_OBJECT

private slots:
    void tokenFile_data();
    void tokenFile();
    void tokenFileThatIsNotAPlainFile();
    void comparisonIgnoresNothing();
    void sessionsExpireAndAreBounded();
    void failuresSlowAnAddressDown();
};

void TestStatusAccess::tokenFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("token"); // empty: refused

    // One line end, LF or CRLF, is cut off and is not part of the token; a second one makes the
    // file refused, as a row below shows.
    QTest::newRow("token with a final line break")
        << QByteArray("abcdefghijklmnop\n") << QByteArray("abcdefghijklmnop");
    QTest::newRow("CRLF line end")
        << QByteArray("0123456789ABCDEF!#\r\n") << QByteArray("0123456789ABCDEF!#");
    QTest::newRow("no line break at all")
        << QByteArray("x-._~+/=abcdefghij") << QByteArray("x-._~+/=abcdefghij");
    // One character below the shortest accepted length: the 16 letters of the first row pass,
    // these 15 do not, and the line break does not count.
    QTest::newRow("15 characters are too short") << QByteArray("abcdefghijklmno\n") << QByteArray();
    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("blank inside") << QByteArray("abcdefgh ijklmnop\n") << QByteArray();
    QTest::newRow("leading blank") << QByteArray(" abcdefghijklmnopq") << QByteArray();
    QTest::newRow("two lines") << QByteArray("abcdefghijklmnop\nqrstuvwxyzabcdef\n")
                               << QByteArray();
    QTest::newRow("blank line after the token")
        << QByteArray("abcdefghijklmnop\n\n") << QByteArray();
    QTest::newRow("control character") << QByteArray("abcdefgh\tijklmnop") << QByteArray();
    QTest::newRow("non-ASCII") << QByteArray("abcdefghijklmnop\xc3\xa9") << QByteArray();
    // Made only of permitted characters, so that size alone can be the reason for refusing it; the
    // next row, one byte shorter, is accepted.
    QTest::newRow("larger than the limit")
        << QByteArray(StatusAccess::maxTokenFileBytes + 1, 'a') << QByteArray();
    QTest::newRow("exactly the limit") << QByteArray(StatusAccess::maxTokenFileBytes, 'a')
                                       << QByteArray(StatusAccess::maxTokenFileBytes, 'a');
}

void TestStatusAccess::tokenFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, token);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("token"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const StatusAccess::TokenFile result = StatusAccess::readTokenFile(path);
    QCOMPARE(result.token, token);
    // Exactly one of token and error is filled, so a caller can test either to know the outcome.
    QCOMPARE(result.error.isEmpty(), !token.isEmpty());
    if (!token.isEmpty())
        return;
    // The reason names the file, and never shows what it holds.
    QVERIFY2(result.error.contains(path), qPrintable(result.error));
    // For the empty file left(8) is empty, and every string contains the empty string, so the
    // check would fail without this condition.
    if (content.size() > 4)
        QVERIFY(!result.error.contains(QString::fromLatin1(content.left(8))));
}

void TestStatusAccess::tokenFileThatIsNotAPlainFile()
{
    QTemporaryDir dir;
    QVERIFY(!StatusAccess::readTokenFile(QString()).error.isEmpty());
    QVERIFY(!StatusAccess::readTokenFile(dir.filePath(QStringLiteral("missing"))).error.isEmpty());
    // A directory exists and has a name like a file, but must give an error too.
    QVERIFY(!StatusAccess::readTokenFile(dir.path()).error.isEmpty());
    // A pipe would block the program on open.
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!StatusAccess::readTokenFile(fifo).error.isEmpty());
    // Reading this device never reaches an end, so it must be refused rather than read until the
    // data stops.
    QVERIFY(!StatusAccess::readTokenFile(QStringLiteral("/dev/zero")).error.isEmpty());
}

void TestStatusAccess::comparisonIgnoresNothing()
{
    StatusAccess access;
    // Until setToken() is called nothing matches, not even an empty candidate.
    QVERIFY(!access.tokenMatches(QByteArray()));
    QVERIFY(!access.tokenMatches("abcdefghijklmnop"));
    access.setToken("abcdefghijklmnop");
    QVERIFY(access.tokenMatches("abcdefghijklmnop"));
    // One character less and one more than the token: a comparison that stops at the shorter
    // length would accept both.
    QVERIFY(!access.tokenMatches("abcdefghijklmno"));
    QVERIFY(!access.tokenMatches("abcdefghijklmnopq"));
    // A difference in case alone counts, at the first position as well as at the last.
    QVERIFY(!access.tokenMatches("Abcdefghijklmnop"));
    QVERIFY(!access.tokenMatches("abcdefghijklmnoP"));
    QVERIFY(!access.tokenMatches(QByteArray()));
}

void TestStatusAccess::sessionsExpireAndAreBounded()
{
    StatusAccess access;
    access.setSessionLifetime(60);
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    const QByteArray id = access.openSession(t0);
    QCOMPARE(id.size(), 64);
    // The lifetime ends exactly at 60 seconds: 59 is still valid, 60 no longer is.
    QVERIFY(access.sessionValid(id, t0.addSecs(59)));
    // Changes only the last character, choosing a digit that is sure to differ from the one there.
    QVERIFY(!access.sessionValid(id.left(63) + (id.endsWith('0') ? "1" : "0"), t0));
    QVERIFY(!access.sessionValid(QByteArray(), t0));
    QVERIFY(!access.sessionValid(id, t0.addSecs(60)));
    // Gone once found expired, even for a clock that goes back.
    QVERIFY(!access.sessionValid(id, t0));

    access.setSessionLifetime(3600);
    QList<QByteArray> ids;
    // Opens ten more than the limit, one second apart, so that the first id is clearly the oldest.
    for (int i = 0; i < StatusAccess::maxSessions + 10; ++i)
        ids << access.openSession(t0.addSecs(i));
    QCOMPARE(access.sessionCount(), StatusAccess::maxSessions);
    // At 20 seconds the first session is far from its 3600 second lifetime, so it is gone because
    // newer ones pushed it out.
    QVERIFY(!access.sessionValid(ids.first(), t0.addSecs(20)));
    QVERIFY(access.sessionValid(ids.last(), t0.addSecs(20)));
    // A set drops duplicates, so equal sizes mean that no id was handed out twice.
    QCOMPARE(QSet<QByteArray>(ids.cbegin(), ids.cend()).size(), ids.size());
}

void TestStatusAccess::failuresSlowAnAddressDown()
{
    StatusAccess access;
    const QHostAddress a(QStringLiteral("192.0.2.1"));
    const QHostAddress b(QStringLiteral("192.0.2.2"));
    const QDateTime t0 = QDateTime::currentDateTimeUtc();
    // The first freeFailures failures cost nothing; the delay starts with the next one and doubles
    // from there.
    for (int i = 0; i < StatusAccess::freeFailures; ++i)
        access.noteFailure(a, t0);
    QCOMPARE(access.delayMs(a, t0), 0);

    access.noteFailure(a, t0);
    QCOMPARE(access.delayMs(a, t0), StatusAccess::firstDelayMs);
    access.noteFailure(a, t0);
    QCOMPARE(access.delayMs(a, t0), 2 * StatusAccess::firstDelayMs);
    // This makes 42 failures beyond the free ones. Plain doubling would give 2^41 times the first
    // delay, more than 32 bits hold, so the result must stop at maxDelayMs.
    for (int i = 0; i < 40; ++i)
        access.noteFailure(a, t0);
    QCOMPARE(access.delayMs(a, t0), StatusAccess::maxDelayMs);
    // delayMs() gives the time still to wait, which has run down to 0 once the full delay has
    // passed since the last failure.
    QCOMPARE(access.delayMs(a, t0.addMSecs(StatusAccess::maxDelayMs)), 0);
    // Another address is not held up.
    QCOMPARE(access.delayMs(b, t0), 0);

    // A success forgets the failures; so does a long quiet time.
    access.noteSuccess(a);
    // Had the earlier failures still counted, this one would bring back the longest delay.
    access.noteFailure(a, t0);
    QCOMPARE(access.delayMs(a, t0), 0);
    for (int i = 0; i < 10; ++i)
        access.noteFailure(b, t0);
    // Comes one second after the memory time has run out, so it counts as a first failure and not
    // as the eleventh.
    access.noteFailure(b, t0.addSecs(StatusAccess::failureMemorySec + 1));
    QCOMPARE(access.delayMs(b, t0.addSecs(StatusAccess::failureMemorySec + 1)), 0);
}

// Nothing here needs a window system, so the test runs with a QCoreApplication alone.
QTEST_GUILESS_MAIN(TestStatusAccess)
#include "tst_statusaccess.moc"
