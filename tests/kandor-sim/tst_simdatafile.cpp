/*
 * Checks how the simulator names and writes its data files, calling the static functions of
 * SimDataFile directly on temporary folders, without a relay or a running simulator. baseName()
 * reduces a requested name to a plain file name, numberedName() gives the alternatives when that
 * name is taken, and write() is seen to combine both before it puts out a header and tab-separated
 * rows.
 */
#include "kandor-sim/simdatafile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_SimDataFile : public QObject
{
    Q_OBJECT
private slots:
    void baseName_data();
    void baseName();
    void numberedName_data();
    void numberedName();
    void neverOverwrites();
    void contents();
    void unwritableFolder();
};

void tst_SimDataFile::baseName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected"); // "*" = a generated name
    QTest::newRow("plain name") << "cu.dat"
                                << "cu.dat";
    QTest::newRow("name with blanks") << "cu foil 1.dat"
                                      << "cu foil 1.dat";
    // Only the last part of a path is kept, so a name sent by a client cannot lead out of the data
    // folder.
    QTest::newRow("relative path leading out") << "../../etc/x.dat"
                                               << "x.dat";
    QTest::newRow("absolute path") << "/tmp/data/y.dat"
                                   << "y.dat";
    // Backslashes separate folders too, although they are ordinary characters in a Unix file name.
    QTest::newRow("windows path") << "C:\\data\\z.dat"
                                  << "z.dat";
    QTest::newRow("empty") << ""
                           << "*";
    QTest::newRow("dot") << "."
                         << "*";
    QTest::newRow("dot dot") << ".."
                             << "*";
    QTest::newRow("path ending in dot dot") << "a/.."
                                            << "*";
    // Nothing is left after the last slash, so this ends up like the empty name.
    QTest::newRow("path ending in slash") << "a/"
                                          << "*";
}

void tst_SimDataFile::baseName()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    const QString name = SimDataFile::baseName(given);
    // A generated name contains digits that change from run to run, so only its form is compared:
    // two groups of six digits between "kandor-" and ".dat".
    if (expected == u"*"_s)
        QVERIFY2(QRegularExpression(u"^kandor-\\d{6}-\\d{6}\\.dat$"_s).match(name).hasMatch(),
                 qPrintable(name));
    else
        QCOMPARE(name, expected);
}

void tst_SimDataFile::numberedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("before the suffix") << "cu.dat" << 1 << "cu_1.dat";
    // The number goes before the last dot only: "cu.v2.dat" with 12 becomes "cu.v2_12.dat".
    QTest::newRow("last suffix only") << "cu.v2.dat" << 12 << "cu.v2_12.dat";
    QTest::newRow("no suffix") << "cu" << 2 << "cu_2";
    // A leading dot does not begin a suffix; otherwise the result would be "_1.cu".
    QTest::newRow("hidden file") << ".cu" << 1 << ".cu_1";
}

void tst_SimDataFile::numberedName()
{
    QFETCH(QString, name);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(SimDataFile::numberedName(name, n), expected);
}

void tst_SimDataFile::neverOverwrites()
{
    QTemporaryDir dir;
    QFile old(dir.filePath(u"a.dat"_s));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("keep me\n");
    old.close();

    SimMeasurement m;
    // The folder part is dropped, so the file lands beside a.dat and competes with it for the
    // name.
    m.givenName = u"sub/a.dat"_s;
    m.blocks = {{100, 200, 10, 1}};
    QString path, error;
    QVERIFY2(SimDataFile::write(dir.path(), m, path, error), qPrintable(error));
    QCOMPARE(QFileInfo(path).fileName(), u"a_1.dat"_s);
    // With a.dat and a_1.dat both present the number goes up to 2. The same measurement is written
    // again, so equal contents do not lead to reuse of a file.
    QVERIFY(SimDataFile::write(dir.path(), m, path, error));
    QCOMPARE(QFileInfo(path).fileName(), u"a_2.dat"_s);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("keep me\n"));
    // The old file and the two new ones, with no temporary file left over.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

void tst_SimDataFile::contents()
{
    QTemporaryDir dir;
    SimMeasurement m;
    m.atom = 29;
    m.symbol = u"Cu"_s;
    m.edgeEv = 8979;
    m.comment = u"  two  blanks"_s;
    m.givenName = u"c.dat"_s;
    // A block is start, end, number of points and seconds per point. The two meet at the edge
    // energy, so the rows cover both sides of it.
    m.blocks = {{8879, 8979, 20, 1}, {8979, 9079, 10, 2}};
    QString path, error;
    QVERIFY(SimDataFile::write(dir.path(), m, path, error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The comment keeps its own two leading blanks after the one that follows the colon, which
    // makes three.
    QVERIFY(lines.contains(u"# Comment:   two  blanks"_s));
    // No edge is set above, so K comes from the default of SimMeasurement.
    QVERIFY(lines.contains(u"# Element: Cu (Z 29)  Edge: K  Edge energy (eV): 8979"_s));
    QStringList rows;
    for (const QString &l : lines)
        if (!l.startsWith(u'#'))
            rows << l;
    QCOMPARE(rows.size(), 31); // 20 + 10 points and the end point
    const QStringList first = rows.first().split(u'\t');
    const QStringList last = rows.last().split(u'\t');
    QCOMPARE(first.size(), 4);
    QCOMPARE(first.at(0), u"8879.000"_s);
    QCOMPARE(last.at(0), u"9079.000"_s);
    // Absorption rises across the edge; I follows I0 * exp(-mu).
    QVERIFY(last.at(3).toDouble() - first.at(3).toDouble() > 0.8);
    // The numbers were rounded when written as text, so the relation is checked to within 1e-5
    // instead of exactly.
    QVERIFY(qAbs(first.at(2).toDouble() / first.at(1).toDouble() -
                 std::exp(-first.at(3).toDouble())) < 1e-5);
}

void tst_SimDataFile::unwritableFolder()
{
    SimMeasurement m;
    m.givenName = u"x.dat"_s;
    QString path, error;
    // The failure comes back as false with a message naming the file, which the simulator can pass
    // on to its client.
    QVERIFY(!SimDataFile::write(u"/nonexistent/folder"_s, m, path, error));
    QVERIFY2(error.contains(u"x.dat"_s), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_SimDataFile)
#include "tst_simdatafile.moc"
