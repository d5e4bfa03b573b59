// Golden end-to-end runs. Without arguments this is a QtTest that finds the case folders
// (tests/endtoend/cases, or the folder named by TOLVANE_E2E_CASES) at run time and runs each
// in a fresh process of this same program: "tst_endtoend --case FOLDER". With
// TOLVANE_E2E_KEEP set, the working folder of each case (keys, journal, data files) is kept
// and named in the output.

#include "casefolder.h"
#include "caserunner.h"
#include "unifieddiff.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// QProcess::waitForFinished gives up after 30 seconds unless told otherwise, so the limit of five
// minutes per case is passed explicitly.
constexpr int caseTimeoutMs = 300'000;

// A variable that is set but empty counts as unset, because qEnvironmentVariable returns an empty
// string in both cases; the path compiled in from the source tree is used then.
QString casesFolder()
{
    const QString fromEnv = qEnvironmentVariable("TOLVANE_E2E_CASES");
    return fromEnv.isEmpty() ? QStringLiteral(TOLVANE_SOURCE_DIR "/tests/endtoend/cases") : fromEnv;
}

// The child side of goldenRun: the value returned here becomes the exit code of the process, which
// the parent compares with CaseRunner::Passed.
int runOneCase(int argc, char **argv, const QString &dir)
{
    // The main window needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so QT_QPA_PLATFORM has to be set before
    // it. A value given by the caller is kept, which allows watching a case on a real display.
    QApplication app(argc, argv);
    QTextStream out(stdout);
    CaseFolder folder;
    if (!folder.load(dir)) {
        out << folder.errorString() << '\n';
        return CaseRunner::CannotRun;
    }
    // The runner keeps references to the folder and the stream, not copies. Both are declared
    // before it and therefore outlive it.
    CaseRunner runner(folder,
                      {QStringLiteral(TOLVANE_ORVEL_RELAY), QStringLiteral(TOLVANE_KANDOR_SIM),
                       QStringLiteral(TOLVANE_SOURCE_DIR "/src/app/XrayDataBase2.txt")},
                      out);
    return runner.run();
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenRun_data();
    void goldenRun();
    void caseFolderRejectsBadFiles_data();
    void caseFolderRejectsBadFiles();
    void unifiedDiff_data();
    void unifiedDiff();
};

// The second check matters because goldenRun_data would otherwise add no row, and no case would be
// compared at all.
void TestEndToEnd::initTestCase()
{
    QVERIFY2(QDir(casesFolder()).exists(),
             qPrintable(QStringLiteral("no case folder %1").arg(casesFolder())));
    QVERIFY2(!CaseFolder::findCases(casesFolder()).isEmpty(),
             qPrintable(
                 QStringLiteral("%1 holds no case (a folder with config.cfg)").arg(casesFolder())));
}

// The row name is the last part of the folder's path, so a single case can be picked on the
// command line as goldenRun:NAME.
void TestEndToEnd::goldenRun_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString &dir : CaseFolder::findCases(casesFolder()))
        QTest::newRow(qPrintable(QDir(dir).dirName())) << dir;
}

void TestEndToEnd::goldenRun()
{
    QFETCH(QString, folder);
    QProcess child;
    // With the channels merged, the one readAll below also returns what the child wrote to stderr,
    // in the order it was written.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), folder});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    const bool ended = child.waitForFinished(caseTimeoutMs);
    if (!ended) {
        child.kill();
        // kill() only asks for the end of the process; waiting for it reaps the child and lets its
        // last output arrive before it is read.
        child.waitForFinished();
    }
    const QString output = QString::fromUtf8(child.readAll());
    // Printed before the checks, since a failing check returns from the function and the child's
    // explanation would be lost.
    std::fputs(qPrintable(output), stdout);
    std::fflush(stdout);
    QVERIFY2(ended, "the case did not end in time");
    // Checked before the exit code, which means something only when the process ended normally.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == CaseRunner::Passed, "see the output above");
}

// A case folder that cannot be right is refused before anything starts, with the reason.
void TestEndToEnd::caseFolderRejectsBadFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty journal")
        << u"expected-journal.txt"_s << QByteArray("\n\n") << u"expected-journal.txt is empty"_s;
    // The list is valid up to its second entry, and the reason has to quote the entry that was
    // refused, not the whole line.
    QTest::newRow("line number zero")
        << u"unchecked"_s << QByteArray("2, 0\n") << u"[0] is not a line number"_s;
    QTest::newRow("line number not a number")
        << u"unchecked"_s << QByteArray("two\n") << u"[two] is not a line number"_s;
    QTest::newRow("unknown result key")
        << u"expected-result"_s << QByteArray("finish = true\n") << u"unknown key [finish]"_s;
    QTest::newRow("result line without =")
        << u"expected-result"_s << QByteArray("finished\n") << u"line 1: no \"key = value\""_s;
    // The option stands second and in the "=" form, so the check has to look past the first option
    // and split off the value.
    QTest::newRow("sim option the test sets")
        << u"kandor-sim.args"_s << QByteArray("--fail-start 1 --port=7000\n")
        << u"--port is set by the test itself"_s;
}

// Loading a complete small case first proves that the three basic files are accepted; the refusal
// afterwards can then come only from the file of the data row.
void TestEndToEnd::caseFolderRejectsBadFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file closes when the lambda returns, so its bytes are on disk before load() reads them.
    // WriteOnly truncates, which lets a row replace one of the basic files.
    auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(u"config.cfg"_s, "CONNECT_TO_ORVEL 1\n");
    write(u"schedule.csv"_s, "1,S001\n");
    write(u"expected-journal.txt"_s, "Belvin>Kandor.remote RemoteOn\n");

    CaseFolder good;
    QVERIFY2(good.load(dir.path()), qPrintable(good.errorString()));
    QCOMPARE(good.expectedJournal(), QStringList{u"Belvin>Kandor.remote RemoteOn"_s});

    write(file, content);
    CaseFolder bad;
    QVERIFY(!bad.load(dir.path()));
    QVERIFY2(bad.errorString().contains(reason), qPrintable(bad.errorString()));
}

void TestEndToEnd::unifiedDiff_data()
{
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("actual");
    QTest::addColumn<QString>("diff");

    const QStringList ten{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s,
                          u"6"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s};
    const QString head = u"--- e\n+++ a\n"_s;

    QTest::newRow("equal lists give no diff") << ten << ten << QString();
    QStringList changed = ten;
    changed[4] = u"five"_s;
    QTest::newRow("changed line with three lines of context")
        << ten << changed << head + u"@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"_s;
    QStringList missingLast = ten;
    missingLast.removeLast();
    QTest::newRow("line missing at the end")
        << ten << missingLast << head + u"@@ -7,4 +7,3 @@\n 7\n 8\n 9\n-10\n"_s;
    QStringList extraFirst = ten;
    extraFirst.prepend(u"0"_s);
    QTest::newRow("line added at the start")
        << ten << extraFirst << head + u"@@ -1,3 +1,4 @@\n+0\n 1\n 2\n 3\n"_s;
    QStringList twoApart = ten;
    twoApart[0] = u"one"_s;
    twoApart[9] = u"ten"_s;
    // Eight unchanged lines, 2 to 9, lie between the changes. That is more than twice the context
    // of 3, so the hunks are not joined.
    QTest::newRow("changes far apart make two hunks")
        << ten << twoApart
        << head +
               u"@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"_s;
    // A side without lines is written with length 0 and the count of lines before the hunk, here
    // "+0,0".
    QTest::newRow("nothing received")
        << QStringList{u"x"_s, u"y"_s} << QStringList{} << head + u"@@ -1,2 +0,0 @@\n-x\n-y\n"_s;
}

void TestEndToEnd::unifiedDiff()
{
    QFETCH(QStringList, expected);
    QFETCH(QStringList, actual);
    QFETCH(QString, diff);
    QCOMPARE(UnifiedDiff::diff(expected, actual, u"e"_s, u"a"_s), diff);
}

int main(int argc, char **argv)
{
    // Looked for before QtTest sees the arguments, because it would reject --case as an unknown
    // option. The loop bound makes sure that a value follows.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--case") == 0)
            return runOneCase(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
