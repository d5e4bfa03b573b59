/*
 * Checks the report shown before a run against the run itself. Each golden case is analysed first,
 * then the same lines go through an executor whose waits the test clears, and the two lists of
 * "line:type" prompts must agree. A second test builds four lines by hand to pin down errors, a
 * forced crystal, estimated times and the finish-by limit, and a third presses the window's Check
 * button and compares the schedule before and after. The tests share the global config and option
 * tables, so each loads its configuration before it creates or reads lines.
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "exec/exec.h"
#include "exec/execctrl.h"
#include "mainwindow/body.h"
#include "mainwindow/prerunanalysis.h"
#include "mainwindow/prerunreport.h"
#include "mainwindow/runassistant.h"
#include "schedule/csv.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"

#include "csvtext.h"
#include "linefields.h"
#include "testfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::csvText;
using testsupport::loadElementTable;

const QString casesDir = QStringLiteral(TOLVANE_SOURCE_DIR "/tests/endtoend/cases");

// Replaces the global configuration by the given files, read in the order listed, and rebuilds the
// option tables from the result. The clear keeps settings of an earlier test or row from staying
// in force. A file that cannot be read fails the test and leaves here before the tables are
// rebuilt.
void loadConfig(const QStringList &files)
{
    config.clear();
    for (const QString &f : files)
        QVERIFY2(config.readFile(f), qPrintable(f));
    buildOptionTables(config);
}

// Returns the trimmed lines of a case file, without blank lines and those that start with #. A
// file that cannot be opened gives an empty list, so a case without "unchecked" or
// "expected-result" simply has nothing to apply or compare.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (!l.trimmed().isEmpty() && !l.trimmed().startsWith(u'#'))
            lines << l.trimmed();
    }
    return lines;
}

void setText(ScheduleLine *line, const char *name, const QString &text)
{
    testsupport::setText(line, name, text);
}

// "line:type" for every prompt, in the order raised.
QStringList predicted(const QList<PreRunAnalysis::Line> &report)
{
    QStringList out;
    for (const PreRunAnalysis::Line &r : report) {
        for (PromptType p : r.prompts)
            out << u"%1:%2"_s.arg(r.number).arg(int(p));
    }
    return out;
}

} // namespace

class tst_PreRunReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void goldenCasesPredictTheRunsPrompts_data();
    void goldenCasesPredictTheRunsPrompts();
    void linesErrorsCrystalsAndUnreachableBlocks();
    void checkButtonOpensReportAndChangesNothing();

private:
    QStringList runByHand(const QList<ScheduleLine *> &lines);

    QTemporaryDir m_dir;
    QList<ScheduleLine *> m_lines;
};

void tst_PreRunReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(loadElementTable());
}

void tst_PreRunReport::cleanup()
{
    qDeleteAll(m_lines);
    m_lines.clear();
}

// The executor on its own, the node's events and the operator's OKs played by the test: every
// wait flag is cleared as soon as it is set, and every line is measured to its end.
QStringList tst_PreRunReport::runByHand(const QList<ScheduleLine *> &lines)
{
    Exec exec;
    exec.setup(nullptr, u"Kandor.remote"_s);
    // The executor reports a line by its index from 0, and the entries below use current + 1 to
    // match the numbers of the report. A prompt is booked on the line last announced by executing.
    int current = -1;
    QStringList raised;
    connect(&exec, &Exec::executing, this, [&current](int idx) { current = idx; });
    connect(&exec, &Exec::newPrompt, this, [&](const QString &, PromptType p) {
        raised << u"%1:%2"_s.arg(current + 1).arg(int(p));
    });
    QSignalSpy finished(&exec, &Exec::finished);
    exec.start(Exec::FromInit, lines);
    const bool done = QTest::qWaitFor(
        [&] {
            exec.noticedPromptOk(ICGases);
            exec.noticedPromptOk(HOCMMode);
            exec.noticedPromptOk(MonoMode);
            exec.setMainThIsMoving(false);
            exec.setSHolderIsMoving(false);
            if (exec.flag(ExecCtrl::BusyAskingBlockNum))
                exec.setReceivedBlockNum(1);
            exec.setInDarkMeas(false);
            if (exec.stage() == Exec::Stage::LineEnd)
                exec.setInXafsMeas(false);
            return !finished.isEmpty();
        },
        30000);
    // A timeout or a failed run is added as an extra entry, so the comparison with the prediction
    // fails and shows the reason.
    if (!done)
        raised << u"run did not end"_s;
    else if (!finished.first().first().toBool())
        raised << u"run failed"_s;
    return raised;
}

void tst_PreRunReport::goldenCasesPredictTheRunsPrompts_data()
{
    QTest::addColumn<QString>("caseDir");
    const QStringList cases =
        QDir(casesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (cases.isEmpty())
        QSKIP("no golden cases in the tree");
    for (const QString &c : cases) {
        if (QFile::exists(casesDir + u'/' + c + u"/config.cfg"_s))
            QTest::newRow(qPrintable(c)) << casesDir + u'/' + c;
    }
}

void tst_PreRunReport::goldenCasesPredictTheRunsPrompts()
{
    QFETCH(QString, caseDir);
    loadConfig({caseDir + u"/config.cfg"_s});
    // Block-definition files of a case are named relative to its folder, where the golden run
    // has them too.
    const QString cwd = QDir::currentPath();
    // The checks below return from the function when they fail, so the guard is what puts the
    // working directory back for the next row.
    const auto restoreCwd = qScopeGuard([cwd] { QDir::setCurrent(cwd); });
    QVERIFY(QDir::setCurrent(caseDir));

    Csv csv;
    QVERIFY(csv.readCsv(caseDir + u"/schedule.csv"_s, m_lines));
    QVERIFY(!m_lines.isEmpty());
    for (const QString &n : readLines(caseDir + u"/unchecked"_s)) {
        // The file counts lines from 1: "2" clears Exec at index 1. Text that is no number becomes
        // 0, hence index -1, and fails the check below instead of reaching at().
        const int idx = n.toInt() - 1;
        QVERIFY2(idx >= 0 && idx < m_lines.size(), qPrintable(n));
        m_lines.at(idx)->setExec(false);
    }
    for (ScheduleLine *l : std::as_const(m_lines))
        l->checkValues();

    const QList<PreRunAnalysis::Line> report =
        PreRunAnalysis::analyse(m_lines, RunEstimate::Overheads());
    const QStringList prediction = predicted(report);
    // An empty prediction would agree with a run that raised nothing, so at least one prompt is
    // demanded of each case.
    QVERIFY(!prediction.isEmpty());
    QCOMPARE(prediction, runByHand(m_lines));

    // Where the golden run records its prompts, the prediction names the same types.
    for (const QString &l : readLines(caseDir + u"/expected-result"_s)) {
        if (!l.startsWith(u"prompts"_s))
            continue;
        QStringList types;
        // Drops the line number: "3:1" becomes "1". The types are then joined with commas and
        // compared with the text after the = sign, which may have blanks around it but none
        // between the types.
        for (const QString &p : prediction)
            types << p.section(u':', 1);
        QCOMPARE(types.join(u','), l.section(u'=', 1).trimmed());
    }
}

void tst_PreRunReport::linesErrorsCrystalsAndUnreachableBlocks()
{
    loadConfig({QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")});
    // Makes a K-edge line and hands it to m_lines at once, so it is freed even when a later check
    // fails. The element and core are filled in before newTargetSelected() is called.
    auto add = [this](const QString &holder, const QString &elm) {
        auto *l = new ScheduleLine;
        m_lines << l;
        setText(l, "HolderNo", holder);
        setText(l, "TargetElm", elm);
        setText(l, "TargetCore", u"K"_s);
        l->newTargetSelected();
        l->checkValues();
        return l;
    };
    add(u"1"_s, u"Cu"_s);
    // Both incomplete and unchecked: the report must list its error although the line does not
    // run.
    ScheduleLine *broken = add(QString(), u"Cu"_s);
    broken->setExec(false);
    // Sulphur K (2472 eV) with Si(311) forced: lambda / 2d > 1 at every node.
    ScheduleLine *sulphur = add(u"3"_s, u"S"_s);
    // The index is one above the position in monoCrystals: 2 here must come back as
    // monoCrystals.at(1), no longer chosen automatically.
    sulphur->setIndex(ScheduleLine::Field::MonoCrystal, 2);
    // Silver K (25514 eV) is in other mirror and monochromator ranges.
    add(u"4"_s, u"Ag"_s);

    const QList<PreRunAnalysis::Line> report =
        PreRunAnalysis::analyse(m_lines, RunEstimate::Overheads());
    QCOMPARE(report.size(), 4);

    QCOMPARE(report.at(0).crystal, monoCrystals.at(0).name);
    QVERIFY(report.at(0).automaticCrystal);
    QVERIFY(report.at(0).unreachableBlocks.isEmpty());
    QVERIFY(report.at(0).errors.isEmpty());

    QVERIFY(!report.at(1).runs);
    QCOMPARE(report.at(1).errors, QStringList{u"Holder No. must be specified."_s});
    QVERIFY(report.at(1).prompts.isEmpty());
    QCOMPARE(report.at(1).seconds, 0.0);

    QCOMPARE(report.at(2).crystal, monoCrystals.at(1).name);
    QVERIFY(!report.at(2).automaticCrystal);
    QCOMPARE(report.at(2).unreachableBlocks, QList<int>{1});
    // Compared with line 1, the last line run (not the unchecked line 2): gases and the
    // mirror range below 7000 eV change, the monochromator range does not.
    QCOMPARE(report.at(2).prompts, (QList<PromptType>{ICGases, HOCMMode}));

    QCOMPARE(report.at(3).prompts, (QList<PromptType>{ICGases, HOCMMode, MonoMode}));
    QCOMPARE(report.at(3).promptTexts.at(0), u"ion-chamber gases (S-K to Ag-K)"_s);
    QVERIFY2(
        report.at(3).promptTexts.at(2).startsWith(u"monochromator mode 0 (2000-20000 eV) to 1"_s),
        qPrintable(report.at(3).promptTexts.at(2)));

    const QDateTime now(QDate(2024, 5, 1), QTime(22, 0));
    const QString text = PreRunAnalysis::render(report, now);
    QVERIFY2(text.contains(
                 u"Line 2: not run (Exec unchecked)\n  error: Holder No. must be specified."_s),
             qPrintable(text));
    QVERIFY(text.contains(u"  blocks the crystal cannot reach (angle -1): 1"_s));
    double total = 0;
    for (const PreRunAnalysis::Line &r : report)
        total += r.seconds;
    QVERIFY(total > 0);
    QVERIFY2(text.contains(u"Estimated total: %1; started now, it would end at about %2."_s.arg(
                 RunEstimate::duration(total),
                 now.addSecs(qint64(total)).toString(u"yyyy-MM-dd hh:mm"_s))),
             qPrintable(text));
    QVERIFY(!text.contains(u"Finish by"_s));

    // A limit that falls inside line 3 leaves out line 3 and every line after it.
    const QDateTime deadline = now.addSecs(qint64(report.at(0).seconds + 1));
    const QString limited = PreRunAnalysis::render(report, now, deadline);
    QVERIFY2(
        limited.contains(u"Finish by 2024-05-01 %1: 2 lines would not be started (3, 4)."_s.arg(
            deadline.toString(u"hh:mm:ss"_s))),
        qPrintable(limited));
    QVERIFY(limited.contains(u"  not started: it would end after the finish-by time"_s));
    QVERIFY(PreRunAnalysis::render(report, now, now.addSecs(qint64(total) + 60))
                .contains(u"every line would start"_s));
}

void tst_PreRunReport::checkButtonOpensReportAndChangesNothing()
{
    QFile cfg(m_dir.filePath(u"body.cfg"_s));
    QVERIFY(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    cfg.write(
        u"CONNECT_TO_ORVEL 0\nCSV_FILE_LOCATION \"%1\"\n"_s.arg(m_dir.filePath(u"sch"_s)).toUtf8());
    cfg.close();
    loadConfig({QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg"), cfg.fileName()});

    Body body;
    body.newAtBottom();
    body.newAtBottom();
    setText(body.schedule().at(0), "HolderNo", u"1"_s);
    setText(body.schedule().at(1), "HolderNo", u"2"_s);
    setText(body.schedule().at(1), "TargetElm", u"Zn"_s);
    body.schedule().at(1)->newTargetSelected();
    // The window's own check marks the lines first; the report must leave them as they are.
    body.checkSchedule();
    // Two things are kept for comparison: the values as CSV text, and the style sheet of one
    // field, where a mark set by a check would show.
    const QString before = csvText(body.schedule());
    const QString style =
        body.editorOf(body.schedule().at(1))->findChild<QLineEdit *>(u"TargetElm"_s)->styleSheet();

    body.findChild<QPushButton *>(u"Check"_s)->click();
    PreRunReport *report = body.runAssistant()->report();
    QVERIFY(report->isVisible());
    QVERIFY(!report->isModal());
    QVERIFY2(
        report->text().contains(
            u"Line 2:\n  operator prompt before this line: ion-chamber gases (Cu-K to Zn-K)"_s),
        qPrintable(report->text()));
    QCOMPARE(csvText(body.schedule()), before);
    QCOMPARE(
        body.editorOf(body.schedule().at(1))->findChild<QLineEdit *>(u"TargetElm"_s)->styleSheet(),
        style);
}

// QTEST_MAIN creates the application object that the widgets need. The .moc include must stay
// below the class, as its Q_OBJECT declaration is in this source file.
QTEST_MAIN(tst_PreRunReport)
#include "tst_prerunreport.moc"
