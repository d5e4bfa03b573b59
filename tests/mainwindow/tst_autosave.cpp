/*
 * Checks that edits of the schedule reach the autosave file, and that several programs can share
 * one folder without touching each other's files. Some tests drive a whole Body window and compare
 * the file with csvText() of its schedule, others use Autosave objects directly. Before each test
 * init() makes a new folder and loads the global config that points to it, so makeBody() may only
 * be called after that. The executable has a second role: main() turns it into the rival process
 * of the lock test when it is started with holdOption.
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "log/logarea.h"
#include "mainwindow/autosave.h"
#include "mainwindow/body.h"
#include "mainwindow/runassistant.h"
#include "schedule/csv.h"
#include "schedule/scheduleedit.h"

#include "csvtext.h"
#include "testfixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTextStream>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::csvText;
using testsupport::loadElementTable;

// A missing file gives a marker text, not an empty one, so it can't be mistaken for an empty
// autosave and a QTRY comparison simply goes on waiting until the file is there.
QString contents(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return u"<missing>"_s;
    return QString::fromUtf8(f.readAll());
}

const char holdOption[] = "--hold-autosave";

// The other program of the lock tests, run as a child process of the test: autosaves "1,child"
// in folder dir the way a starting Tolvane does, says "ready", and holds its autosave until its
// standard input closes or it is killed.
int holdAutosave(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Autosave autosave;
    autosave.setDirectory(QString::fromLocal8Bit(argv[2]));
    // The order matters: claim() settles the name, takeOverPrevious() moves an older file of that
    // name aside, and only then may save() write. Saving earlier would overwrite the last
    // session's schedule.
    autosave.claim();
    autosave.takeOverPrevious();
    autosave.save(u"1,child\n"_s);
    QTextStream out(stdout);
    // Qt::endl also flushes; without that the line could stay in the buffer while the parent waits
    // for it.
    out << "ready " << autosave.filePath() << Qt::endl;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    // Blocks until the parent closes the pipe. The autosave, and with it the lock, lives until
    // this function returns.
    in.readAll();
    return 0;
}

} // namespace

class tst_Autosave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void savesAfterEveryKindOfEdit_data();
    void savesAfterEveryKindOfEdit();
    void savesAfterALoad();
    void neverWhileNothingChanged();
    void startUpNamesTheLastAutosave();
    void failingFolderIsReportedOnce();
    void oneNamePerProgram();
    void secondProgramLeavesTheFirstOnesFiles();
    void redLineOpensTheLogWhileIdle();

private:
    Body *makeBody();
    // The name the first program in a folder gets; later ones have a number in it.
    QString autosavePath() const { return m_sch + u"/tolvane-autosave.csv"_s; }
    QString logText() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sch;
    std::unique_ptr<Body> m_body;
};

void tst_Autosave::initTestCase()
{
    QVERIFY(loadElementTable());
}

void tst_Autosave::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the path is set. The folder isn't made here; tests that need a file in it beforehand
    // call mkpath() themselves.
    m_sch = m_dir->filePath(u"schedules"_s);
    QFile cfg(m_dir->filePath(u"body.cfg"_s));
    QVERIFY(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    cfg.write(u"CONNECT_TO_ORVEL 0\nCSV_FILE_LOCATION \"%1\"\nRUN_JOURNAL_DIR \"%2\"\n"_s
                  .arg(m_sch, m_dir->path())
                  .toUtf8());
    cfg.close();
    // Without this, settings of the previous test, whose folder is gone, would stay in the global
    // config.
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    // Read after the program's own configuration so that the three settings above take the place
    // of its values.
    QVERIFY(config.readFile(cfg.fileName()));
    buildOptionTables(config);
}

void tst_Autosave::cleanup()
{
    // The window goes first, since its autosave lives in the folder that is deleted next.
    m_body.reset();
    m_dir.reset();
}

// The pointer is borrowed: m_body owns the window and cleanup() deletes it. The window is shown
// because some messages come only after the first drawing.
Body *tst_Autosave::makeBody()
{
    m_body = std::make_unique<Body>();
    m_body->show();
    return m_body.get();
}

QString tst_Autosave::logText() const
{
    return m_body->logWindow()->findChild<QTextEdit *>(u"LogDisp"_s)->toPlainText();
}

void tst_Autosave::savesAfterEveryKindOfEdit_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("new line") << u"new"_s;
    QTest::newRow("typing into a field") << u"type"_s;
    QTest::newRow("cut of a line") << u"cut"_s;
}

// The debounced path the operator's edits take, through the window's events.
void tst_Autosave::savesAfterEveryKindOfEdit()
{
    QFETCH(QString, edit);
    Body *body = makeBody();
    body->newAtBottom();
    body->newAtBottom();
    // Waits for a first autosave, so that the edit below starts from a known file.
    QTRY_COMPARE_WITH_TIMEOUT(contents(autosavePath()), csvText(body->schedule()), 10000);
    QCOMPARE(body->schedule().size(), 2);

    ScheduleEdit *first = body->editorOf(body->schedule().first());
    if (edit == u"new") {
        body->newAtTop();
    } else if (edit == u"type") {
        auto *sample = first->findChild<QLineEdit *>(u"SampleId"_s);
        sample->setFocus();
        QTest::keyClicks(sample, u"-b"_s);
        QCOMPARE(sample->text(), u"S001-b"_s);
    } else {
        // Called by name through the meta-object, which works whatever the access of the slot.
        QMetaObject::invokeMethod(first, "cut");
        QCOMPARE(body->schedule().size(), 1);
    }
    const QString expected = csvText(body->schedule());
    // The file must still hold the old state here; otherwise the wait below could succeed without
    // a new save.
    QVERIFY(contents(autosavePath()) != expected);
    QTRY_COMPARE_WITH_TIMEOUT(contents(autosavePath()), expected, 10000);
    if (edit == u"type")
        QVERIFY(expected.contains(u"S001-b"_s));
}

void tst_Autosave::savesAfterALoad()
{
    QVERIFY(QDir().mkpath(m_sch));
    const QString file = m_dir->filePath(u"mine.csv"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write("5,A1\n6,B2,\"with, comma\"\n");
    f.close();

    Body *body = makeBody();
    body->loadSchedule();
    body->scheduleFileDialog()->hide();
    body->scheduleFileSelected(file);
    QCOMPARE(body->schedule().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(contents(autosavePath()), csvText(body->schedule()), 10000);
    // The file loaded has "5,A1" with nothing after it. The extra comma shows that the autosave is
    // written from the schedule and is no copy of the file.
    QVERIFY(contents(autosavePath()).startsWith(u"5,A1,"_s));
}

void tst_Autosave::neverWhileNothingChanged()
{
    Body *body = makeBody();
    RunAssistant *assistant = body->runAssistant();
    // settle() does the delayed work at once, as the save after newAtBottom() below shows, so a
    // file missing after it proves that nothing was pending.
    assistant->settle();
    QVERIFY(!QFile::exists(autosavePath()));

    body->newAtBottom();
    assistant->settle();
    QVERIFY(QFile::exists(autosavePath()));

    // Focus moves and clicks that change nothing write nothing.
    QVERIFY(QFile::remove(autosavePath()));
    ScheduleEdit *first = body->editorOf(body->schedule().first());
    auto *sample = first->findChild<QLineEdit *>(u"SampleId"_s);
    sample->setFocus();
    QTest::mouseClick(sample, Qt::LeftButton);
    first->findChild<QLineEdit *>(u"HolderNo"_s)->setFocus();
    assistant->settle();
    body->showSs();
    assistant->settle();
    QVERIFY(!QFile::exists(autosavePath()));
}

void tst_Autosave::startUpNamesTheLastAutosave()
{
    QVERIFY(QDir().mkpath(m_sch));
    QFile old(autosavePath());
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Text));
    old.write("9,lost sample\n");
    old.close();
    const QString previous = m_sch + u"/tolvane-autosave-previous.csv"_s;

    Body *body = makeBody();
    // Once the window has been drawn for the first time.
    QTRY_VERIFY2(logText().contains(u"The last autosave of a schedule was written at "_s),
                 qPrintable(logText()));
    const QString log = logText();
    QVERIFY2(log.contains(previous), qPrintable(log));
    QVERIFY(log.contains(u"press \"Load\" and choose that file"_s));
    // The old content now lies under the "previous" name, which leaves the usual name free for
    // this session.
    QCOMPARE(contents(previous), u"9,lost sample\n"_s);
    // Said where the operator looks at once: the log window is hidden at every other start.
    QVERIFY(body->logWindow()->isVisible());
    QVERIFY(body->findChild<QCheckBox *>(u"ShowLog"_s)->isChecked());

    // This session's autosave never overwrites the one it reported.
    body->newAtBottom();
    body->runAssistant()->settle();
    QCOMPARE(contents(autosavePath()), csvText(body->schedule()));
    QCOMPARE(contents(previous), u"9,lost sample\n"_s);
}

void tst_Autosave::failingFolderIsReportedOnce()
{
    // A plain file used as the folder makes each save fail.
    QFile blocker(m_dir->filePath(u"notadir"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Autosave autosave;
    autosave.setDirectory(blocker.fileName());
    QSignalSpy log(&autosave, &Autosave::log);
    QVERIFY(!autosave.save(u"1,a\n"_s));
    QVERIFY(!autosave.save(u"2,b\n"_s));
    QCOMPARE(log.size(), 1);
    QVERIFY(log.first().first().toString().startsWith(u"Can't autosave the schedule to "_s));

    autosave.setDirectory(m_dir->path());
    QVERIFY(autosave.save(u"2,b\n"_s));
    QCOMPARE(log.size(), 2); // says it works again
    // false also means that the text is already saved, so a caller can't take it for a failure.
    QVERIFY(!autosave.save(u"2,b\n"_s));
    QCOMPARE(contents(autosave.filePath()), u"2,b\n"_s);
}

// In one process as among several: each lock holder has a name of its own, and a name comes
// free when its holder goes.
void tst_Autosave::oneNamePerProgram()
{
    // Starts up like the program, but without taking over an earlier file. Destroying the returned
    // object releases its name.
    const auto started = [this] {
        auto a = std::make_unique<Autosave>();
        a->setDirectory(m_dir->path());
        a->claim();
        return a;
    };
    auto first = started();
    auto second = started();
    auto third = started();
    QVERIFY(first->isLocked() && second->isLocked() && third->isLocked());
    QCOMPARE(QFileInfo(first->filePath()).fileName(), u"tolvane-autosave.csv"_s);
    QCOMPARE(QFileInfo(second->filePath()).fileName(), u"tolvane-autosave-2.csv"_s);
    QCOMPARE(QFileInfo(third->filePath()).fileName(), u"tolvane-autosave-3.csv"_s);
    QCOMPARE(QFileInfo(second->previousFilePath()).fileName(),
             u"tolvane-autosave-2-previous.csv"_s);

    // Leaves a gap between names 1 and 3. The next holder takes the lowest free name, so it gets 2
    // and not 4.
    second.reset();
    auto fourth = started();
    QCOMPARE(QFileInfo(fourth->filePath()).fileName(), u"tolvane-autosave-2.csv"_s);
}

// A second Tolvane on the same folder never moves or overwrites the running one's autosave, nor
// the previous session's file that the first one pointed its operator to; once the first is
// gone without unlocking (a crash), the next start takes its name over.
void tst_Autosave::secondProgramLeavesTheFirstOnesFiles()
{
    QVERIFY(QDir().mkpath(m_sch));
    const QString usual = autosavePath();
    const QString previous = m_sch + u"/tolvane-autosave-previous.csv"_s;
    QFile old(usual);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Text));
    old.write("9,lost sample\n");
    old.close();

    QProcess first;
    first.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(holdOption), m_sch});
    QVERIFY(first.waitForStarted());
    // Before "ready" the child may not hold its lock yet, and the window below could take the
    // usual name first.
    QVERIFY(first.waitForReadyRead(20000));
    QCOMPARE(QString::fromLocal8Bit(first.readLine()).trimmed(), u"ready "_s + usual);
    QCOMPARE(contents(usual), u"1,child\n"_s);
    QCOMPARE(contents(previous), u"9,lost sample\n"_s);

    Body *body = makeBody();
    Autosave *mine = body->runAssistant()->autosave();
    const QString own = m_sch + u"/tolvane-autosave-2.csv"_s;
    QCOMPARE(mine->filePath(), own);
    const QString log = logText();
    QVERIFY2(log.contains(u"Another Tolvane is running with the autosave %1; this one autosaves "
                          u"to %2"_s.arg(usual, own)),
             qPrintable(log));
    // That file belongs to the first program's operator, so the second one doesn't mention it.
    QVERIFY2(!log.contains(u"The last autosave"_s), qPrintable(log));
    body->newAtBottom();
    body->runAssistant()->settle();
    QCOMPARE(contents(own), csvText(body->schedule()));
    QCOMPARE(contents(usual), u"1,child\n"_s);
    QCOMPARE(contents(previous), u"9,lost sample\n"_s);

    // Killing runs no destructors, so the lock file stays as it would after a crash.
    first.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY(QFile::exists(m_sch + u"/tolvane-autosave.lock"_s)); // left behind

    Autosave next;
    next.setDirectory(m_sch);
    // An empty answer means there is nothing to tell: the lock of a dead process doesn't count as
    // another program.
    QCOMPARE(next.claim(), QString());
    QVERIFY(next.isLocked());
    QCOMPARE(next.filePath(), usual);
    QVERIFY(next.takeOverPrevious().contains(previous));
    // The child's last save replaces the older content "9,lost sample": only one previous file is
    // kept for a name.
    QCOMPARE(contents(previous), u"1,child\n"_s);
    QCOMPARE(contents(own), csvText(body->schedule())); // the running one's stays
}

void tst_Autosave::redLineOpensTheLogWhileIdle()
{
    Body *body = makeBody();
    LogArea *log = body->logWindow();
    QVERIFY(!log->isVisible());
    log->log(u"an ordinary line"_s, Qt::black);
    // Orange is not enough; of the colours tried here only red opens the window.
    log->log(u"a warning"_s, QColor(200, 100, 0));
    QVERIFY(!log->isVisible());
    log->log(u"Can't open the schedule"_s, Qt::red);
    QVERIFY(log->isVisible());
    QVERIFY(body->findChild<QCheckBox *>(u"ShowLog"_s)->isChecked());
}

int main(int argc, char **argv)
{
    // Decided before the QApplication is made, since holdAutosave() creates an application object
    // of its own and a process may have only one.
    if (argc == 3 && qstrcmp(argv[1], holdOption) == 0)
        return holdAutosave(argc, argv);
    QApplication app(argc, argv);
    // Made after the application object and so destroyed before it, as the widgets it may own
    // require.
    tst_Autosave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_autosave.moc"
