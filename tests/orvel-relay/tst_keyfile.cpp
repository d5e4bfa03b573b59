/*
 * Checks KeyFile in three parts: choosing a key by the server's challenge, reading keys from a
 * file with one per line, and comparing byte strings. The choice is a remainder that must stay
 * inside the list, so the position of a key in the file matters as much as its text.
 */
#include "orvel-relay/keyfile.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>

class tst_KeyFile : public QObject
{
    Q_OBJECT
private slots:
    void indexFor_data();
    void indexFor();
    void read_data();
    void read();
    void unreadable();
    void equalConstantTime_data();
    void equalConstantTime();
};

void tst_KeyFile::indexFor_data()
{
    QTest::addColumn<qint64>("challenge");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::newRow("7 of three keys is the second") << qint64(7) << 3 << 1;
    QTest::newRow("one key always") << qint64(123456) << 1 << 0;
    // In C++ -7 % 3 is -1, so a plain remainder would fall outside the list; adding 3 gives 2.
    QTest::newRow("negative challenge stays inside") << qint64(-7) << 3 << 2;
    // -2147483648 % 3 is -2, and adding 3 gives 1.
    QTest::newRow("most negative int") << qint64(std::numeric_limits<qint32>::min()) << 3 << 1;
    // -1 stands for no key; dividing by a count of 0 would be undefined.
    QTest::newRow("no keys") << qint64(5) << 0 << -1;
}

void tst_KeyFile::indexFor()
{
    QFETCH(qint64, challenge);
    QFETCH(int, count);
    QFETCH(int, index);
    QCOMPARE(KeyFile::indexFor(challenge, count), index);
}

void tst_KeyFile::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("lines simplified") << QByteArray("  a  b \r\nc\n") << QStringList{"a b", "c"};
    // Dropping the empty line would shift the index of keys after it and change the count the
    // challenge is divided by. The final line end starts no third key.
    QTest::newRow("empty line counts as a key") << QByteArray("k\n\n") << QStringList{"k", ""};
    QTest::newRow("no final line end") << QByteArray("x\ny") << QStringList{"x", "y"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void tst_KeyFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, keys);
    QTemporaryDir dir;
    QFile f(dir.filePath("n.key"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closed first, so that the buffered content is on disk when KeyFile opens the file by name.
    f.close();
    KeyFile k;
    QVERIFY(k.read(f.fileName()));
    QCOMPARE(k.keys(), keys);
}

void tst_KeyFile::unreadable()
{
    QTemporaryDir dir;
    KeyFile k;
    QVERIFY(!k.read(dir.filePath("missing.key")));
    QVERIFY(k.errorString().contains("missing.key"));
    QVERIFY(k.keys().isEmpty());
}

void tst_KeyFile::equalConstantTime_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << QByteArray("secret") << QByteArray("secret") << true;
    QTest::newRow("last byte differs") << QByteArray("secret") << QByteArray("secreT") << false;
    QTest::newRow("prefix") << QByteArray("secret") << QByteArray("sec") << false;
    QTest::newRow("longer") << QByteArray("sec") << QByteArray("secret") << false;
    // The length 4 is given because the constructor would otherwise stop at the NUL and make both
    // sides equal.
    QTest::newRow("trailing NUL") << QByteArray("sec") << QByteArray("sec\0", 4) << false;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
}

void tst_KeyFile::equalConstantTime()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, equal);
    QCOMPARE(KeyFile::equalConstantTime(a, b), equal);
}

QTEST_GUILESS_MAIN(tst_KeyFile)
#include "tst_keyfile.moc"
