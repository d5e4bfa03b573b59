/*
 * Checks key files and the rules around them: which line a challenge number selects, how file
 * bytes become a list of keys, and which files are turned away with which error. Tests with a
 * _data() partner run once for each row of its table. The reading tests write their bytes to a
 * file in a temporary directory, close it and hand its path to KeyFile::read(), then look at
 * keys(), error() and errorString(). Two static functions, indexFor() and equalConstantTime(), are
 * tested without a file.
 */
#include "relay/keyfile.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

class tst_KeyFile : public QObject
{
    Q_OBJECT
private slots:
    void indexFor_data();
    void indexFor();
    void read_data();
    void read();
    void refused_data();
    void refused();
    void unreadable();
    void fifoDoesNotBlock();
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
    // The remainder must be made non-negative: in C++ -7 % 3 is -1, and adding 3 gives index 2.
    QTest::newRow("negative challenge stays inside") << qint64(-7) << 3 << 2;
    // -2147483648 leaves -2 when divided by 3, hence index 1. Its absolute value does not fit a
    // 32-bit int, so negating it in that type is no way to get there.
    QTest::newRow("most negative int") << qint64(std::numeric_limits<qint32>::min()) << 3 << 1;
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
    QTest::newRow("blanks at the ends dropped")
        << QByteArray("  a \t\r\nc\n") << QStringList{u"a"_s, u"c"_s};
    // Two line ends make two lines, "k" and an empty one. The last line end closes a line and
    // opens no third.
    QTest::newRow("empty line counts as a key")
        << QByteArray("k\n\n") << QStringList{u"k"_s, u""_s};
    QTest::newRow("no final line end") << QByteArray("x\ny") << QStringList{u"x"_s, u"y"_s};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("UTF-8 mark before the first key")
        << QByteArray("\xEF\xBB\xBFk1\nk2\n") << QStringList{u"k1"_s, u"k2"_s};
    QTest::newRow("every printable ASCII character")
        << QByteArray("!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~\n")
        << QStringList{u"!\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~"_s};
}

// Keys travel as Latin-1: anything outside printable ASCII would become '?' on the wire, or
// split the login line; a file holding such a key is refused, naming the line.
void tst_KeyFile::refused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::newRow("Japanese key") << QByteArray("秘密の鍵です\n") << 1;
    QTest::newRow("Latin-1 letter on the second line") << QByteArray("ok\nkl\xC3\xA9\n") << 2;
    QTest::newRow("not UTF-8 at all") << QByteArray("ok\n\xff\xfe\n") << 2;
    QTest::newRow("blank inside a key") << QByteArray("a b\n") << 1;
    // The explicit length 10 keeps the bytes after the NUL; without it QByteArray would stop at
    // the NUL and the row would hold only harmless lines.
    QTest::newRow("NUL byte") << QByteArray("ok\nok\nk\0y\n", 10) << 3;
    QTest::newRow("DEL character") << QByteArray("k\x7f\n") << 1;
}

void tst_KeyFile::refused()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QTemporaryDir dir;
    QFile f(dir.filePath(u"n.key"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the buffered bytes, so read() finds the whole content on disk.
    f.close();
    KeyFile k;
    QVERIFY(!k.read(f.fileName()));
    QCOMPARE(k.error(), KeyFile::Error::BadKey);
    // A refusal is all or nothing: in the row with a bad second line, the good "ok" before it is
    // not kept either.
    QVERIFY(k.keys().isEmpty());
    QVERIFY2(k.errorString().contains(f.fileName()), qPrintable(k.errorString()));
    QVERIFY2(k.errorString().contains(u"line %1"_s.arg(line)), qPrintable(k.errorString()));
    // The message may name the file and the line but must not quote the key.
    QVERIFY(!k.errorString().contains(u"秘密"_s));
}

void tst_KeyFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, keys);
    QTemporaryDir dir;
    QFile f(dir.filePath(u"n.key"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    KeyFile k;
    QVERIFY(k.read(f.fileName()));
    QCOMPARE(k.keys(), keys);
}

void tst_KeyFile::unreadable()
{
    QTemporaryDir dir;
    KeyFile k;
    QVERIFY(!k.read(dir.filePath(u"missing.key"_s)));
    QVERIFY(k.errorString().contains(u"missing.key"_s));
    QVERIFY(k.keys().isEmpty());
}

// A FIFO in the key folder used to block open() for good; a device to be read for ever.
void tst_KeyFile::fifoDoesNotBlock()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"n.key"_s);
    // Nothing opens the FIFO for writing, so a plain blocking open for reading would hang the test
    // here.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    KeyFile k;
    QVERIFY(!k.read(fifo));
    QCOMPARE(k.error(), KeyFile::Error::NotPlainFile);
    QVERIFY(k.errorString().contains(u"not a regular file"_s));
    QVERIFY(!k.read(u"/dev/zero"_s));
    QCOMPARE(k.error(), KeyFile::Error::NotPlainFile);

    QFile big(dir.filePath(u"big.key"_s));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // One byte over the limit is the smallest file that must be refused.
    big.write(QByteArray(KeyFile::MaxBytes + 1, 'k'));
    big.close();
    QVERIFY(!k.read(big.fileName()));
    QCOMPARE(k.error(), KeyFile::Error::TooLarge);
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
    // Length 4 keeps the NUL in the array; the two values differ by that byte alone.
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

// No widgets are involved, so a QCoreApplication without a display is enough.
QTEST_GUILESS_MAIN(tst_KeyFile)
#include "tst_keyfile.moc"
