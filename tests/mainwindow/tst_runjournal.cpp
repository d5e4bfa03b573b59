/*
 * Checks the journal that gets one CSV row for each line of a run. One test drives a whole window:
 * drive() plays the instrument until a wanted state, the test then lets the run finish, fail or
 * stop, and records() reads the rows back. The others call RunJournal directly: lineStarted()
 * opens a line, lineEnded() writes its row, and a small file beside the journal names the open
 * line so that takeOpenLine() can find one cut off by a crash.
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "exec/exec.h"
#include "exec/execctrl.h"
#include "mainwindow/body.h"
#include "mainwindow/runassistant.h"
#include "mainwindow/runjournal.h"
#include "schedule/csv.h"
#include "schedule/scheduleline.h"

#include "linefields.h"
#include "testfixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;

void setText(ScheduleLine *line, const char *name, const QString &text)
{
    testsupport::setText(line, name, text);
}

} // namespace

class tst_RunJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void recordsHowEachLineEnded_data();
    void recordsHowEachLineEnded();
    void oneRecordPerLineOneHeaderPerFile();
    void unwritableJournalIsReported();
    void openLineNamesTheLineThatNeverEnded();

private:
    QList<QStringList> records(const QString &dir, QStringList *header = nullptr);
    bool drive(const std::function<bool()> &until, bool endMeasurements,
               bool endHolderMoves = true);

    QTemporaryDir m_dir;
    std::unique_ptr<Body> m_body;
};

void tst_RunJournal::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(loadElementTable());
}

void tst_RunJournal::cleanup()
{
    m_body.reset();
}

// Returns the data rows of the single journal in the folder, each split into its fields, and the
// header through the pointer if one is given. No file, more than one or one that cannot be opened
// gives an empty list, so the checks of the callers fail.
QList<QStringList> tst_RunJournal::records(const QString &dir, QStringList *header)
{
    const QStringList files = QDir(dir).entryList({u"journal-*.csv"_s}, QDir::Files);
    if (files.size() != 1)
        return {};
    QFile f(QDir(dir).filePath(files.first()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    Csv csv;
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0 && header)
            *header = csv.readCsvLine(lines.at(i));
        else if (i > 0)
            rows << csv.readCsvLine(lines.at(i));
    }
    return rows;
}

// Plays the node and the operator: clears the executor's wait flags as they are set, and
// ends measurements only when asked to.
bool tst_RunJournal::drive(const std::function<bool()> &until, bool endMeasurements,
                           bool endHolderMoves)
{
    // Polls for up to 30 s and returns false when the state is not reached. With endMeasurements
    // false the line is held at LineEnd, and with endHolderMoves false the holder keeps moving, so
    // a test can step in at either point.
    Exec *exec = m_body->executor();
    return QTest::qWaitFor(
        [&] {
            exec->noticedPromptOk(ICGases);
            exec->noticedPromptOk(HOCMMode);
            exec->noticedPromptOk(MonoMode);
            exec->setMainThIsMoving(false);
            // Asked before the flags below are cleared, since a state such as the moving holder
            // would be gone by the end of the poll; asked again at the end because the clearing
            // itself may bring the state about.
            if (until())
                return true;
            if (endHolderMoves)
                exec->setSHolderIsMoving(false);
            if (exec->flag(ExecCtrl::BusyAskingBlockNum))
                exec->setReceivedBlockNum(1);
            exec->setInDarkMeas(false);
            if (endMeasurements && exec->stage() == Exec::Stage::LineEnd)
                exec->setInXafsMeas(false);
            return until();
        },
        30000);
}

void tst_RunJournal::recordsHowEachLineEnded_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("outcomes");

    QTest::newRow("finished run") << u"finish"_s << QStringList{u"finished|"_s, u"finished|"_s};
    QTest::newRow("failed start of the second measurement")
        << u"fail"_s
        << QStringList{u"finished|"_s, u"failed|Simulated failure to start measurement 2"_s};
    QTest::newRow("sample holder error")
        << u"holder"_s << QStringList{u"failed|Err Sample Holder Move"_s};
    QTest::newRow("operator pressed Stop")
        << u"stop"_s << QStringList{u"stopped by the operator|"_s};
}

void tst_RunJournal::recordsHowEachLineEnded()
{
    QFETCH(QString, ending);
    QFETCH(QStringList, outcomes);

    // A folder of its own for each row, because records() accepts just one journal and the rows of
    // an earlier ending would mix in; m_dir is shared by the rows.
    QTemporaryDir journalDir;
    QVERIFY(journalDir.isValid());
    QFile cfg(m_dir.filePath(u"body.cfg"_s));
    QVERIFY(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    cfg.write(u"CONNECT_TO_ORVEL 0\nCSV_FILE_LOCATION \"%1\"\nRUN_JOURNAL_DIR \"%2\"\n"_s
                  .arg(m_dir.filePath(u"sch"_s), journalDir.path())
                  .toUtf8());
    cfg.close();
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    QVERIFY(config.readFile(cfg.fileName()));
    buildOptionTables(config);

    m_body = std::make_unique<Body>();
    m_body->newAtBottom();
    m_body->newAtBottom();
    const QList<ScheduleLine *> &ss = m_body->schedule();
    setText(ss.at(0), "HolderNo", u"1"_s);
    // The comma checks that the field is quoted on writing and comes back whole.
    setText(ss.at(0), "SampleId", u"Cu, foil"_s);
    setText(ss.at(0), "DataFile", u"cu.dat"_s);
    setText(ss.at(1), "HolderNo", u"2"_s);
    setText(ss.at(1), "TargetElm", u"Zn"_s);
    setText(ss.at(1), "DataFile", u"zn.dat"_s);
    for (ScheduleLine *l : ss) {
        l->checkValues();
        l->newTargetSelected();
    }

    Exec *exec = m_body->executor();
    QSignalSpy finished(exec, &Exec::finished);
    // Starts through the window's signal and not by exec->start(), so the run takes the path of
    // the window, with its journal attached.
    emit m_body->startExec(Exec::FromInit, ss);
    QVERIFY(exec->running());

    if (ending == u"finish") {
        QVERIFY(drive([&] { return !finished.isEmpty(); }, true));
    } else if (ending == u"fail") {
        QVERIFY(drive(
            [&] { return exec->lineIndex() == 1 && exec->stage() == Exec::Stage::LineEnd; }, true));
        exec->setErrStartingXAFSMeas(true, u"Simulated failure to start measurement 2"_s);
    } else if (ending == u"holder") {
        // Neither measurements nor holder moves are ended here: the flag has to be still set when
        // the error comes. The row shows the executor's own message, not the "jammed" passed in.
        QVERIFY(drive([&] { return exec->flag(ExecCtrl::SHolderMoving); }, false, false));
        exec->setErrSHolderMove(true, u"jammed"_s);
    } else {
        QVERIFY(drive([&] { return exec->stage() == Exec::Stage::LineEnd; }, false));
        m_body->stopMeas();
    }
    // No wait follows the error or Stop, so the run has to end within that call, and only once.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!exec->running());

    QStringList header;
    const QList<QStringList> rows = records(journalDir.path(), &header);
    QCOMPARE(header, (QStringList{u"start"_s, u"end"_s, u"line"_s, u"holder"_s, u"sample id"_s,
                                  u"element-edge"_s, u"data file"_s, u"outcome"_s, u"message"_s}));
    QStringList got;
    for (QStringList r : rows) {
        // The reader drops an empty last field (the message of a line that went well).
        if (r.size() == 8)
            r << QString();
        QCOMPARE(r.size(), 9);
        got << r.at(7) + u'|' + r.at(8);
        const QDateTime start = QDateTime::fromString(r.at(0), u"yyyy-MM-dd hh:mm:ss"_s);
        const QDateTime end = QDateTime::fromString(r.at(1), u"yyyy-MM-dd hh:mm:ss"_s);
        QVERIFY(start.isValid() && end.isValid() && start <= end);
    }
    QCOMPARE(got, outcomes);
    QCOMPARE(rows.first().mid(2, 5),
             (QStringList{u"1"_s, u"1"_s, u"Cu, foil"_s, u"Cu-K"_s, u"cu.dat"_s}));
    if (rows.size() > 1)
        QCOMPARE(rows.at(1).mid(2, 5),
                 (QStringList{u"2"_s, u"2"_s, u"S001"_s, u"Zn-K"_s, u"zn.dat"_s}));
}

void tst_RunJournal::oneRecordPerLineOneHeaderPerFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    buildOptionTables(config);
    ScheduleLine line;
    setText(&line, "HolderNo", u"7"_s);
    setText(&line, "SampleId", u"say \"hi\""_s);

    RunJournal journal;
    journal.setDirectory(dir.path());
    QVERIFY(!journal.lineEnded(RunJournal::Outcome::Finished)); // nothing started
    // Ten seconds before midnight: the last time used is t + 8 s, 23:59:58, so both rows belong in
    // the file of the same date.
    const QDateTime t(QDate(2024, 5, 1), QTime(23, 59, 50));
    journal.lineStarted(0, &line, t);
    // The line break in the message must become a blank, or the record would spread over two lines
    // of the file; the comma stays and needs quoting.
    QVERIFY(
        journal.lineEnded(RunJournal::Outcome::Failed, u"first\nsecond, third"_s, t.addSecs(5)));
    journal.lineStarted(1, &line, t.addSecs(6));
    QVERIFY(journal.lineEnded(RunJournal::Outcome::Finished, QString(), t.addSecs(8)));

    QFile f(journal.filePath(t.date()));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0) + u'\n', RunJournal::header());
    Csv csv;
    const QStringList first = csv.readCsvLine(lines.at(1));
    QCOMPARE(first.at(4), u"say \"hi\""_s);
    QCOMPARE(first.at(7), u"failed"_s);
    QCOMPARE(first.at(8), u"first second, third"_s);
    QCOMPARE(csv.readCsvLine(lines.at(2)).at(2), u"2"_s);
}

// While a line runs a file beside the journal names it; a line that ends removes it, so only a
// line cut off by the end of the program is found by the next start, and only once.
void tst_RunJournal::openLineNamesTheLineThatNeverEnded()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    buildOptionTables(config);
    ScheduleLine line;
    setText(&line, "HolderNo", u"4"_s);
    setText(&line, "DataFile", u"cu-4.dat"_s);
    // This is the name without an autosave argument, and the journal below uses it as well with
    // tolvane-autosave.csv.
    const QString openFile = dir.filePath(RunJournal::openLineFileName());

    RunJournal journal;
    journal.setDirectory(dir.path());
    journal.setAutosavePath(u"/data/schedules/tolvane-autosave.csv"_s);
    const QDateTime t(QDate(2024, 5, 1), QTime(23, 0, 5));
    journal.lineStarted(2, &line, t);
    QVERIFY(QFileInfo::exists(openFile));
    QVERIFY(journal.lineEnded(RunJournal::Outcome::Finished, QString(), t.addSecs(60)));
    QVERIFY(!QFileInfo::exists(openFile));
    QVERIFY(!RunJournal::takeOpenLine(dir.path()));

    // The note of a resume goes to the next row that says nothing else.
    journal.setNote(u"resumed"_s);
    journal.lineStarted(3, &line, t.addSecs(70));
    // Taken while the line is still open, which is the state a crash leaves behind. Taking also
    // removes the file, so the second call below finds nothing.
    const std::optional<RunJournal::OpenLine> open = RunJournal::takeOpenLine(dir.path());
    QVERIFY(open);
    QCOMPARE(open->line, 4);
    QCOMPARE(open->started, t.addSecs(70));
    QCOMPARE(open->dataFile, u"cu-4.dat"_s);
    QCOMPARE(open->autosave, u"/data/schedules/tolvane-autosave.csv"_s);
    QVERIFY(!QFileInfo::exists(openFile));
    QVERIFY(!RunJournal::takeOpenLine(dir.path()));

    QVERIFY(journal.lineEnded(RunJournal::Outcome::Finished, QString(), t.addSecs(80)));
    QVERIFY(journal.lineNotStarted(4, &line, u"too late"_s, t.addSecs(81)));
    const QList<QStringList> rows = records(dir.path());
    QCOMPARE(rows.size(), 3);
    // value() and not at(), as the row may have only eight fields when its message is empty.
    QCOMPARE(rows.at(0).value(8), QString());
    QCOMPARE(rows.at(1).at(8), u"resumed"_s);
    QCOMPARE(rows.at(2).value(0), QString());
    QCOMPARE(rows.at(2).at(2), u"5"_s);
    QCOMPARE(rows.at(2).at(7), u"not started"_s);
    QCOMPARE(rows.at(2).at(8), u"too late"_s);

    // A second program on the same folders, with an autosave of its own, keeps its own file:
    // the first one's next start does not take that running line for a crash.
    RunJournal second;
    second.setDirectory(dir.path());
    second.setAutosavePath(u"/data/schedules/tolvane-autosave-2.csv"_s);
    second.lineStarted(0, &line, t);
    QVERIFY(!RunJournal::takeOpenLine(dir.path(), u"/data/schedules/tolvane-autosave.csv"_s));
    QVERIFY(QFileInfo::exists(dir.filePath(u"journal-open-line-tolvane-autosave-2.txt"_s)));
    // Only the file name of the autosave counts, not its folder: /x/ finds the file written for
    // /data/schedules/.
    QCOMPARE(RunJournal::takeOpenLine(dir.path(), u"/x/tolvane-autosave-2.csv"_s)->line, 1);

    // A file that names no line is no crash to report.
    QFile bad(openFile);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("line = x\n");
    bad.close();
    QVERIFY(!RunJournal::takeOpenLine(dir.path()));
}

void tst_RunJournal::unwritableJournalIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file where the directory should be.
    QFile blocker(dir.filePath(u"notadir"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    RunJournal journal;
    // Creating a file below a plain file fails for any user, so the test does not depend on access
    // rights.
    journal.setDirectory(blocker.fileName());
    QSignalSpy log(&journal, &RunJournal::log);
    // The journal is given no line at all here and must still get through to the report of the
    // failure.
    journal.lineStarted(0, nullptr);
    QVERIFY(!journal.lineEnded(RunJournal::Outcome::Finished));
    QCOMPARE(log.size(), 1);
    QVERIFY(log.first().first().toString().startsWith(u"Can't write the run journal "_s));
    // The line is closed although its row was lost, so the next one can start afresh.
    QVERIFY(!journal.isLineOpen());
}

QTEST_MAIN(tst_RunJournal)
#include "tst_runjournal.moc"
