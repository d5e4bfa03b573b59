#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Result
{
    int status = -1;
    QString out;
    QString err;
};

Result check(const QStringList &args, const QString &program = QStringLiteral(TOLVANE_PROGRAM),
             const QProcessEnvironment &extra = {}, const QString &workingDir = QString())
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s); // no display is needed
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.remove(u"QT_QPA_PLATFORM"_s);
    env.insert(extra);
    p.setProcessEnvironment(env);
    p.start(program, args);
    Result r;
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

// "tolvane --check FILE": each line's errors and warnings, the pre-run report and the
// estimated duration, exit status 1 when a line has an error.
class tst_Check : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void exampleSchedule();
    void scheduleWithErrors_data();
    void scheduleWithErrors();
    void unreadableFile();
    void configurationNotes_data();
    void configurationNotes();
    void loadsQtCoreAlone();
    void withoutWindowModule_data();
    void withoutWindowModule();

private:
    QTemporaryDir m_dir;
};

void tst_Check::exampleSchedule()
{
    const Result r = check({u"--check"_s, TOLVANE_SOURCE_DIR u"/examples/sample-schedule.csv"_s,
                            u"-c"_s, TOLVANE_SOURCE_DIR u"/config.cfg"_s, u"-e"_s});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(u"sample-schedule.csv: 5 lines."_s), qPrintable(r.out));
    QVERIFY(!r.out.contains(u": error: "_s));
    QVERIFY(r.out.contains(u"Pre-run report of 5 lines"_s));
    QVERIFY(r.out.contains(u"Estimated duration of the lines to run: 34 min 30 s"_s));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
}

void tst_Check::scheduleWithErrors_data()
{
    QTest::addColumn<QStringList>("language");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("English") << QStringList{u"-e"_s}
                             << QStringList{u"bad.csv: 3 lines."_s,
                                            u"Line 2: error: Holder No. must be specified."_s,
                                            u"Line 3: error: Target Element must be specified."_s,
                                            u"Line 3: warning: Sample ID is not specified."_s,
                                            u"Some lines have errors: the schedule would not "
                                            u"start."_s};
    QTest::newRow("Japanese") << QStringList()
                              << QStringList{u"行 2: エラー: ホルダー番号を指定してください。"_s,
                                             u"行 3: エラー: 測定元素を指定してください。"_s};
}

void tst_Check::scheduleWithErrors()
{
    QFETCH(QStringList, language);
    QFETCH(QStringList, expected);
    const QString file = m_dir.filePath(u"bad.csv"_s);
    QVERIFY(testsupport::writeFile(file, "1,S1,,,a.dat,Cu,K\n,S2,,,b.dat,Cu,K\n3,,,,c.dat,Xx,K\n"));
    const Result r = check(
        QStringList{u"--check"_s, file, u"-c"_s, TOLVANE_SOURCE_DIR u"/config.cfg"_s} + language);
    QCOMPARE(r.status, 1);
    for (const QString &line : expected)
        QVERIFY2(r.out.contains(line), qPrintable(line + u"\n---\n"_s + r.out));
    QVERIFY(!r.out.contains(u"Line 1: "_s));
}

void tst_Check::unreadableFile()
{
    const Result r = check({u"--check"_s, m_dir.filePath(u"missing.csv"_s), u"-e"_s});
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"missing.csv"_s), qPrintable(r.err));
    QCOMPARE(check({u"--check"_s, u"-e"_s}).status, 1); // no file named
}

// The report is only as right as the configuration behind it: what the window's log would say
// about it goes to the error channel, and the schedule is still checked.
void tst_Check::configurationNotes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none found") << QStringList() << u"No configuration file found (looked for "_s;
    QTest::newRow("named file missing")
        << QStringList{u"-c"_s, u"nowhere.cfg"_s} << u"Can't read the configuration file "_s;
    QTest::newRow("include not read")
        << QStringList{u"-c"_s, u"with-include.cfg"_s}
        << u"with-include.cfg, line 2: INCLUDE missing-part.cfg is not read: it can't be opened."_s;
}

void tst_Check::configurationNotes()
{
    QFETCH(QStringList, options);
    QFETCH(QString, expected);
    // A folder of its own, and a user data folder without a configuration either.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"data"_s));
    QFile example(TOLVANE_SOURCE_DIR u"/config.cfg"_s);
    QVERIFY(example.open(QIODevice::ReadOnly));
    QVERIFY(testsupport::writeFile(dir.filePath(u"with-include.cfg"_s),
                                   "# beamline\nINCLUDE missing-part.cfg\n" + example.readAll()));
    QProcessEnvironment env;
    env.insert(u"XDG_DATA_HOME"_s, dir.filePath(u"data"_s));
    const Result r = check(
        QStringList{u"--check"_s, TOLVANE_SOURCE_DIR u"/examples/sample-schedule.csv"_s, u"-e"_s} +
            options,
        QStringLiteral(TOLVANE_PROGRAM), env, dir.path());
    QCOMPARE(r.status, 0);
    QVERIFY2(r.err.contains(expected), qPrintable(r.err));
    QVERIFY(r.out.contains(u"Pre-run report of 5 lines"_s));
}

// The check must not pay for the window's libraries: the program itself links none of them.
void tst_Check::loadsQtCoreAlone()
{
    QProcessEnvironment trace;
    trace.insert(u"LD_TRACE_LOADED_OBJECTS"_s, u"1"_s); // the loader lists, as ldd does
    const Result r = check({}, QStringLiteral(TOLVANE_PROGRAM), trace);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(u"libQt6Core.so"_s), qPrintable(r.out));
    for (const QString &lib : {u"libQt6Gui"_s, u"libQt6Widgets"_s, u"libQt6Network"_s,
                               u"libQt6HttpServer"_s, u"tolvane-window"_s})
        QVERIFY2(!r.out.contains(lib), qPrintable(lib + u"\n---\n"_s + r.out));
}

// A copy of the program in bin/ of an installation without a usable window module: the check
// still works, and a start with a window says why it cannot, with a status of its own.
void tst_Check::withoutWindowModule_data()
{
    QTest::addColumn<QByteArray>("module"); // what lies beside the program; none when null
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << u"not found"_s;
    QTest::newRow("not a library") << QByteArray("not a library\n") << u"tolvane-window.so: "_s;
}

void tst_Check::withoutWindowModule()
{
    QFETCH(QByteArray, module);
    QFETCH(QString, reason);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QVERIFY(QDir(prefix.path()).mkpath(u"bin"_s));
    const QString program = prefix.filePath(u"bin/tolvane"_s);
    QVERIFY(QFile::copy(QStringLiteral(TOLVANE_PROGRAM), program));
    if (!module.isNull())
        QVERIFY(testsupport::writeFile(prefix.filePath(u"bin/tolvane-window.so"_s), module));

    const Result checked =
        check({u"--check"_s, TOLVANE_SOURCE_DIR u"/examples/sample-schedule.csv"_s, u"-c"_s,
               TOLVANE_SOURCE_DIR u"/config.cfg"_s, u"-e"_s},
              program);
    QCOMPARE(checked.status, 0);
    QVERIFY(checked.out.contains(u"Pre-run report of 5 lines"_s));

    QProcessEnvironment offscreen;
    offscreen.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    const Result r = check({u"-e"_s}, program, offscreen);
    QCOMPARE(r.status, 127);
    QVERIFY2(r.err.contains(u"cannot load the window module tolvane-window.so"_s),
             qPrintable(r.err));
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    // Both places it looked at: beside the program, and the installation's lib/tolvane/.
    QVERIFY2(r.err.contains(prefix.filePath(u"lib/tolvane/tolvane-window.so"_s)),
             qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(tst_Check)
#include "tst_check.moc"
