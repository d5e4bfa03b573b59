/*
 * Tests the main window as a whole: its list of lines and cut buffer, loading and saving, its
 * answers to the relay and the control of a run. The tests press the window's widgets, found by
 * object name, or send lines from a FakeRelay, and then read the result from fields, style sheets,
 * the log and the lines the relay received. configure() must fill the global config before a Body
 * is built, which makeBody() takes care of, and makeReady() must report the target node before a
 * run can start. Folder, relay and element table serve all tests, a Body just one.
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "exec/execctrl.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "mainwindow/runassistant.h"
#include "mainwindow/unknowncommands.h"
#include "relay/orvel.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"

#include "fakerelay.h"
#include "testfixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using testsupport::loadElementTable;

// The first two are for the Go button, the other three for the strip of a line. idleGo and running
// are the same colour, so choose the name by the widget. Style sheets are compared as exact
// strings, spaces included.
const QString idleGo = u"background-color: rgb(211, 255, 241);"_s;
const QString runningGo = u"background-color: rgb(255, 255, 128);"_s;
const QString running = u"background-color: rgb(211, 255, 241);"_s;
const QString finishedWell = u"background-color: rgb(176, 192, 192);"_s;
const QString failed = u"background-color: rgb(255, 192, 192);"_s;

using testsupport::FakeRelay;

// A field that doesn't exist gives a text naming it, so a comparison fails with a readable message
// instead of a crash.
QString text(QWidget *w, const char *name)
{
    auto *edit = w->findChild<QLineEdit *>(QLatin1String(name));
    return edit ? edit->text() : u"<no %1>"_s.arg(QLatin1String(name));
}

// Sets the field from the program, which doesn't count as typing and gives no editingFinished
// signal. Several tests rely on this to make a line invalid while its last check result stays as
// it was. The field must exist.
void setText(QWidget *w, const char *name, const QString &value)
{
    w->findChild<QLineEdit *>(QLatin1String(name))->setText(value);
}

} // namespace

class tst_Body : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void construction();
    void listOperations_data();
    void listOperations();
    void loadSchedule_data();
    void loadSchedule();
    void loadedLinesLogOnce();
    void longScheduleHasEditorsOnlyOnScreen();
    void saveAndReload();
    void saveFailureReachesLog();
    void loadOption();
    void checkButton();

    void greetings();
    void answersFromOtherNodesIgnored();
    void events_data();
    void events();
    void blockNumAnswer_data();
    void blockNumAnswer();
    void unknownCommand();
    void unknownCommandFlood();
    void connectionLostStopsRun();

    void runChecks_data();
    void runChecks();
    void refusedStartSaysWhereAndWhy();
    void startWhileRunningDoesNothing();
    void generatedFileNames();
    void resumeModes_data();
    void resumeModes();
    void coloursAfterFinish_data();
    void coloursAfterFinish();
    void stopColoursLineAsFailure();
    void closingDuringRunAsks_data();
    void closingDuringRunAsks();
    void closingWhileIdleAsksNothing();

private:
    void configure(bool connectToOrvel, const QStringList &extraLines = {},
                   const QStringList &args = {});
    Body *makeBody(bool connectToOrvel, const QStringList &extraLines = {});
    void makeReady();
    // Empty holder means an error and empty sample only a warning; with the defaults the line
    // passes the check.
    ScheduleEdit *addLine(const QString &holder, const QString &sample = u"s"_s,
                          const QString &dataFile = u"f"_s);
    QString logText() const;
    QString writeCsv(const QString &name, const QString &contents);
    QStringList holders(const QList<ScheduleLine *> &lines) const;
    ScheduleEdit *lineWithHolder(const QString &holder) const;
    // The editor of line i of the schedule.
    ScheduleEdit *editorAt(int i) const { return body->editorOf(body->schedule().at(i)); }
    void startRunOfOneLine();

    // Kept for all tests, so files of earlier tests are still in it; a test that needs a missing
    // file must use a name no other test creates.
    QTemporaryDir dir;
    // One listener for all tests. Its record of received lines is cleared by those tests that
    // compare or count what follows.
    FakeRelay relay;
    // Declared last and so destroyed first, before the relay it talks to and the folder it uses.
    std::unique_ptr<Body> body;
};

void tst_Body::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(loadElementTable());
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    // Built once for all tests: configure() reloads the config for each test but leaves these
    // tables alone.
    buildOptionTables(config);
    // Must run before the first configure(), which writes the relay's port into the config.
    QVERIFY(relay.start());
    QFile key(dir.filePath(u"Belvin.key"_s));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write("secret\n");
}

void tst_Body::cleanup()
{
    // Qt Test calls this after each test and data row, failed ones included, so a connection or a
    // run never carries over to the next.
    body.reset();
}

void tst_Body::configure(bool connectToOrvel, const QStringList &extraLines,
                         const QStringList &args)
{
    // The config is global. Without this, extra lines and arguments of the previous row would
    // still apply.
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    QStringList lines = {
        u"ORVEL_IP 127.0.0.1"_s,
        u"ORVEL_PORT %1"_s.arg(relay.server.serverPort()),
        u"KEY_ON_ORVEL \"%1\""_s.arg(dir.filePath(u"Belvin.key"_s)),
        u"CONNECT_TO_ORVEL %1"_s.arg(connectToOrvel ? 1 : 0),
        u"CSV_FILE_LOCATION \"%1\""_s.arg(dir.filePath(u"schedules/new"_s)),
    };
    // Extra lines come last in the fixture, and the fixture is read after the program's own
    // configuration.
    lines << extraLines;
    QFile fixture(dir.filePath(u"fixture.cfg"_s));
    QVERIFY(fixture.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    fixture.write(lines.join(u'\n').toUtf8() + '\n');
    // Closing writes the buffered text to disk; the next statement reads the file by its name.
    fixture.close();
    QVERIFY(config.readFile(fixture.fileName()));
    if (!args.isEmpty())
        config.readArgs(QStringList{u"tolvane"_s} + args);
}

// Gives null when the connection or the greeting doesn't come in time, so callers wrap the call in
// QVERIFY. The window is owned by the member and isn't shown here.
Body *tst_Body::makeBody(bool connectToOrvel, const QStringList &extraLines)
{
    configure(connectToOrvel, extraLines);
    body = std::make_unique<Body>();
    if (connectToOrvel) {
        if (!QTest::qWaitFor([&] { return body->relay()->isConnected(); }, 10000))
            return nullptr;
        // The second of the two lines sent on connecting. Waiting for it keeps it from arriving
        // later, in the middle of a test that has just cleared the relay's record.
        if (!relay.waitFor(u"Belvin>System flgon Kandor"_s))
            return nullptr;
    }
    return body.get();
}

// Plays the answer to the window's "listnodes" with the target among the nodes. The answer is
// handled in the event loop, hence the wait.
void tst_Body::makeReady()
{
    relay.send(u"System>Belvin @listnodes Kandor Belvin"_s);
    QTRY_VERIFY_WITH_TIMEOUT(body->executor()->isTargetReady(), 10000);
}

ScheduleEdit *tst_Body::addLine(const QString &holder, const QString &sample,
                                const QString &dataFile)
{
    body->newAtBottom();
    // The new line is the last of the schedule, so its editor is found from there.
    ScheduleEdit *line = body->editorOf(body->schedule().last());
    setText(line, "HolderNo", holder);
    setText(line, "SampleId", sample);
    setText(line, "TargetElm", u"Cu"_s);
    setText(line, "TargetCore", u"K"_s);
    setText(line, "DataFile", dataFile);
    return line;
}

QString tst_Body::logText() const
{
    return body->logWindow()->findChild<QTextEdit *>(u"LogDisp"_s)->toPlainText();
}

// Gives the full path, or an empty string if the file can't be opened. The file is closed on
// return, so its content is on disk when the caller uses the name.
QString tst_Body::writeCsv(const QString &name, const QString &contents)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return QString();
    f.write(contents.toUtf8());
    return f.fileName();
}

QStringList tst_Body::holders(const QList<ScheduleLine *> &lines) const
{
    QStringList result;
    for (ScheduleLine *line : lines)
        result << line->holderNo();
    return result;
}

// Searches the schedule before the cut buffer, so of a line and its copy the one in the schedule
// wins. Gives null if no line has the number.
ScheduleEdit *tst_Body::lineWithHolder(const QString &holder) const
{
    for (ScheduleLine *line : body->schedule() + body->cutBufferLines()) {
        if (line->holderNo() == holder)
            return body->editorOf(line);
    }
    return nullptr;
}

// ---- the window and its list

void tst_Body::construction()
{
    // Needs no connection: the settings of the relay client checked below are there without one.
    QVERIFY(makeBody(false));
    QCOMPARE(body->objectName(), u"Body"_s);
    QCOMPARE(body->windowTitle(), u"Tolvane"_s);
    auto *go = body->findChild<QPushButton *>(u"Go"_s);
    QVERIFY(go);
    QCOMPARE(go->text(), u"Start"_s);
    QCOMPARE(go->styleSheet(), idleGo);
    QCOMPARE(text(body.get(), "CurrentNo"), u"-"_s);
    QVERIFY(body->findChild<QLineEdit *>(u"StageName"_s)->isReadOnly());
    QVERIFY(body->findChild<QRadioButton *>(u"ResumeFromNext"_s)->isChecked());
    QVERIFY(body->findChild<QCheckBox *>(u"ClearOnLoad"_s)->isChecked());
    QCOMPARE(body->findChild<Orvel *>(u"OrvelCtrl"_s), body->relay());

    // The log, the cut window and the dialog start hidden; the status panel sits in the window.
    QVERIFY(body->logWindow()->isHidden());
    QVERIFY(body->cutBufferWindow()->isHidden());
    QCOMPARE(body->cutBufferWindow()->windowTitle(), u"Tolvane / Cut Buffer"_s);
    QVERIFY(body->scheduleFileDialog()->isHidden());
    // The cast is needed because QCOMPARE wants the same type on both sides.
    QCOMPARE(body->executor()->ctrl()->parentWidget(), static_cast<QWidget *>(body.get()));

    // Either check box shows the same log window.
    body->findChild<QCheckBox *>(u"ShowLog"_s)->setChecked(true);
    QVERIFY(body->logWindow()->isVisible());
    // Unticking the other box hides the window that the first one opened, so the two boxes must be
    // in step.
    body->findChild<QCheckBox *>(u"ShowOrvelLog"_s)->setChecked(false);
    QVERIFY(body->logWindow()->isHidden());
    body->findChild<QCheckBox *>(u"ShowCutBuffer"_s)->setChecked(true);
    QVERIFY(body->cutBufferWindow()->isVisible());

    // The relay client is configured, quiet about its column titles, loud about what it sends.
    Orvel *orvel = body->relay();
    QCOMPARE(orvel->host(), u"127.0.0.1"_s);
    QCOMPARE(orvel->port(), QString::number(relay.server.serverPort()));
    QCOMPARE(orvel->nodeName(), u"Belvin"_s);
    QCOMPARE(orvel->keyFile(), dir.filePath(u"Belvin.key"_s));
    QVERIFY(orvel->logSendingMsg());
    for (QWidget *label : orvel->titleLabels())
        QVERIFY(label->isHidden());
    QCOMPARE(body->targetChannel(), u"Kandor.remote"_s);

    // The schedule directory that did not exist is created and the dialog starts there.
    QFileDialog *dialog = body->scheduleFileDialog();
    // Neither "schedules" nor "new" is made by the test, so the window has to create the parents
    // as well.
    QVERIFY(QFileInfo(dir.filePath(u"schedules/new"_s)).isDir());
    QCOMPARE(dialog->directory().absolutePath(),
             QDir(dir.filePath(u"schedules/new"_s)).absolutePath());
    QCOMPARE(dialog->windowTitle(), u"Select Meas. Schedule"_s);
    QCOMPARE(dialog->nameFilters(), QStringList({u"csv (*.csv)"_s, u"any (*, *.*)"_s}));

    // Closing the window announces it.
    QSignalSpy closed(body.get(), &Body::closed);
    body->show();
    QVERIFY(body->close());
    QCOMPARE(closed.count(), 1);
}

void tst_Body::listOperations_data()
{
    // Ops act on the lines named by their holder number; "_" is a new, empty line.
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QStringList>("schedule");
    QTest::addColumn<QStringList>("cutWindow"); // top to bottom: newest first

    // Clear moves the lines into the buffer from the last to the first, so the buffer holds 3, 2,
    // 1 and its newest entry is 1. Each "back" takes the newest and appends it: 1, then 2, then 3.
    QTest::newRow("clear then come back three times restores the order")
        << u"clear back back back"_s << QStringList{u"1"_s, u"2"_s, u"3"_s} << QStringList{};
    QTest::newRow("clear shows the lines in their former order in the cut window")
        << u"clear"_s << QStringList{} << QStringList{u"1"_s, u"2"_s, u"3"_s};
    QTest::newRow("cut line 2 then insert up at line 1")
        << u"cut:2 up:1"_s << QStringList{u"2"_s, u"1"_s, u"3"_s} << QStringList{};
    QTest::newRow("cut line 1 then insert down at line 3")
        << u"cut:1 down:3"_s << QStringList{u"2"_s, u"3"_s, u"1"_s} << QStringList{};
    QTest::newRow("insert takes the most recent cut")
        << u"cut:1 cut:3 up:2"_s << QStringList{u"3"_s, u"2"_s} << QStringList{u"1"_s};
    // Copying leaves the line in place and puts a second one with the same holder number into the
    // buffer; "back" always appends at the end, not next to the original.
    QTest::newRow("copy then come back appends the copy, the line stays")
        << u"copy:2 back"_s << QStringList{u"1"_s, u"2"_s, u"3"_s, u"2"_s} << QStringList{};
    QTest::newRow("insert up with an empty cut buffer changes nothing")
        << u"up:2"_s << QStringList{u"1"_s, u"2"_s, u"3"_s} << QStringList{};
    QTest::newRow("come back with an empty cut buffer changes nothing")
        << u"back"_s << QStringList{u"1"_s, u"2"_s, u"3"_s} << QStringList{};
    QTest::newRow("buttons of a line in the cut buffer do nothing")
        << u"cut:2 cut:2 copy:2 up:2 down:2"_s << QStringList{u"1"_s, u"3"_s}
        << QStringList{u"2"_s};
    // The default holder number of a new line is empty, which the test turns into "_" so that the
    // rows stay readable.
    QTest::newRow("new top and new bottom")
        << u"newtop newbottom"_s << QStringList{u"_"_s, u"1"_s, u"2"_s, u"3"_s, u"_"_s}
        << QStringList{};
}

void tst_Body::listOperations()
{
    QFETCH(QString, ops);
    QFETCH(QStringList, schedule);
    QFETCH(QStringList, cutWindow);

    QVERIFY(makeBody(false));
    // The cut buffer's strips are made while its window is shown.
    body->findChild<QCheckBox *>(u"ShowCutBuffer"_s)->setChecked(true);
    for (const QString &h : {u"1"_s, u"2"_s, u"3"_s})
        addLine(h);

    // Maps the word used in a row to the object name of the button on the line's strip.
    const QHash<QString, const char *> buttons = {
        {u"cut"_s, "Cut"}, {u"copy"_s, "Copy"}, {u"up"_s, "InsertUp"}, {u"down"_s, "InsertDown"}};
    // An operation is "name" or "name:holder". The line is looked up at the moment of the click,
    // so earlier operations of the row count.
    for (const QString &op : ops.split(u' ')) {
        const QString name = op.section(u':', 0, 0);
        if (name == u"clear")
            body->findChild<QPushButton *>(u"Clear"_s)->click();
        else if (name == u"back")
            body->findChild<QPushButton *>(u"ComeBack"_s)->click();
        else if (name == u"newtop")
            body->findChild<QPushButton *>(u"NewAtTop"_s)->click();
        else if (name == u"newbottom")
            body->findChild<QPushButton *>(u"NewAtBottom"_s)->click();
        else {
            // A line's own button, wherever the line sits; copies share the holder number, so
            // the first one found (the schedule's) is meant.
            ScheduleEdit *line = lineWithHolder(op.section(u':', 1));
            QVERIFY2(line, qPrintable(op));
            line->findChild<QPushButton *>(QLatin1String(buttons.value(name)))->click();
        }
    }

    QStringList got = holders(body->schedule());
    got.replaceInStrings(QRegularExpression(u"^$"_s), u"_"_s);
    QCOMPARE(got, schedule);

    // Every line sits in its strip of the list, one below the other, numbered from 1.
    auto *list = body->findChild<QWidget *>(u"LineList"_s);
    QVERIFY(list);
    int top = 0;
    for (int i = 0; i < body->schedule().size(); ++i) {
        ScheduleEdit *line = editorAt(i);
        QCOMPARE(line->parentWidget(), list);
        QCOMPARE(line->geometry().top(), top);
        // bottom() is the last pixel row inside the strip, so + 1 gives its lower edge and + 3 the
        // gap. A strip 100 pixels high at 0 has bottom 99, and the next must start at 103.
        top = line->geometry().bottom() + 1 + 3;
        QCOMPARE(line->findChild<QLabel *>(u"No"_s)->text(), QString::number(i + 1));
    }

    auto *cutLayout = body->cutBufferWindow()->layoutGrid();
    // Lines taken out of the buffer must have left the layout too; a leftover strip would show
    // here.
    QCOMPARE(cutLayout->count(), int(body->cutBufferLines().size()));
    QStringList shown;
    // Row 0 is the top of the window and shows the newest cut, while cutBufferLines() ends with
    // it.
    for (int row = 0; row < cutLayout->count(); ++row) {
        QWidget *strip = cutLayout->itemAtPosition(row, 0)->widget();
        // On screen in the cut window, not only placed there.
        QVERIFY2(strip->isVisible(), qPrintable(text(strip, "HolderNo")));
        shown << text(strip, "HolderNo");
    }
    QCOMPARE(shown, cutWindow);
}

// A loaded line's later messages (a block file that can't be read, say) reach the log once,
// not once more through the reader that made the line.
void tst_Body::loadedLinesLogOnce()
{
    // A file with one valid line; opening it passes through the reader that makes the line.
    const QString file = writeCsv(u"one.csv"_s, u"11,s11,,,f11,Cu,K\n"_s);
    QVERIFY(makeBody(false));
    body->scheduleFileSelected(file);
    QCOMPARE(body->schedule().size(), 1);
    const QString missing = dir.filePath(u"no-such-blocks.prm"_s);
    QVERIFY(!body->schedule().first()->loadBlockFile(missing));
    // The path stands once in each message, so counting it counts the messages. It is compared in
    // the platform's own spelling, as the log writes it.
    QCOMPARE(logText().count(QDir::toNativeSeparators(missing)), 1);
}

void tst_Body::loadSchedule_data()
{
    QTest::addColumn<bool>("clearOnLoad");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QStringList>("schedule");
    QTest::addColumn<QStringList>("cutBuffer");

    QTest::newRow("clear on load replaces the schedule")
        << true << true << QStringList{u"11"_s, u"12"_s}
        << QStringList{u""_s, u"1"_s}; // last line first
    // Old lines keep their place, the loaded ones follow, and nothing goes into the cut buffer.
    QTest::newRow("without clear on load the file's lines are appended")
        << false << true << QStringList{u"1"_s, u""_s, u"11"_s, u"12"_s} << QStringList{};
    QTest::newRow("missing file adds nothing")
        << false << false << QStringList{u"1"_s, u""_s} << QStringList{};
}

// A long schedule costs its values, not its widgets: editors exist for the strips on screen
// (and a few that were), and a strip scrolled to shows its line's values and check colours.
void tst_Body::longScheduleHasEditorsOnlyOnScreen()
{
    QVERIFY(makeBody(false));
    // A fixed size, because the number of strips on screen, and with it the limit of 12 below,
    // depends on the height.
    body->resize(1316, 859);
    body->show();
    QVERIFY(QTest::qWaitForWindowExposed(body.get()));
    QString csv;
    const int n = 2000;
    for (int i = 1; i <= n; ++i) {
        // Every 7th line has no holder number: an error, marked red.
        const QString holder = i % 7 == 0 ? QString() : QString::number(i);
        csv += u"%1,S%2,,,f%2.dat,%3,K,-,-,-,Step,Trans,user,XAFS,b.prm,1,3,eV,R-300,40,0,R-40,"
               u"%4,0,R50,45,0,R500\n"_s.arg(holder)
                   .arg(i)
                   .arg(i % 2 ? u"Cu"_s : u"Zn"_s)
                   .arg(100 + i % 50);
    }
    body->scheduleFileSelected(writeCsv(u"long.csv"_s, csv));
    QCOMPARE(body->schedule().size(), n);
    // Lets the pending layout and paint events run before the editors are counted.
    QApplication::processEvents();

    // Counts afresh on each call, since editors come and go while the list is scrolled.
    const auto editors = [this] { return body->findChildren<ScheduleEdit *>(); };
    const int onScreen = int(editors().size());
    QVERIFY2(onScreen >= 1 && onScreen <= 12, qPrintable(QString::number(onScreen)));
    // The editors that exist must belong to the top of the list, not merely be few.
    for (ScheduleEdit *e : editors())
        QVERIFY(body->schedule().indexOf(e->line()) < 12);
    // existingEditorOf() only looks for an editor, so the question doesn't create the one whose
    // absence is checked.
    QVERIFY(!body->existingEditorOf(body->schedule().at(1500)));

    // Scrolled to line 1501 (index 1500, an error line: 1501 = 7 * 214 + 3, so 1498 is).
    auto *scroll = body->findChild<QScrollArea *>(u"MainScroll"_s);
    auto *list = body->findChild<QWidget *>(u"LineList"_s);
    // The list holds n strips and n - 1 gaps of 3, so adding one more gap makes the height
    // divisible. With strips of 100: (205 997 + 3) / 2000 = 103 from one strip to the next.
    const int pitch = (list->height() + 3) / n;
    scroll->verticalScrollBar()->setValue(1497 * pitch);
    QApplication::processEvents();
    ScheduleEdit *bad = body->existingEditorOf(body->schedule().at(1497));
    QVERIFY(bad);
    QVERIFY(bad->isVisible());
    QCOMPARE(bad->findChild<QLabel *>(u"No"_s)->text(), u"1498"_s);
    QCOMPARE(bad->findChild<QLineEdit *>(u"HolderNo"_s)->text(), QString());
    QCOMPARE(bad->findChild<QLineEdit *>(u"HolderNo"_s)->styleSheet(),
             u"background-color: rgb(255, 175, 175);"_s);
    ScheduleEdit *good = body->existingEditorOf(body->schedule().at(1498));
    QVERIFY(good);
    QCOMPARE(good->findChild<QLineEdit *>(u"HolderNo"_s)->text(), u"1499"_s);
    QCOMPARE(good->findChild<QLineEdit *>(u"TargetElm"_s)->text(), u"Cu"_s);
    QCOMPARE(good->findChild<QLineEdit *>(u"HolderNo"_s)->styleSheet(),
             u"background-color: rgb(240, 240, 240);"_s);

    // Scrolling on through the schedule keeps the number of editors bounded.
    for (int v = 0; v < scroll->verticalScrollBar()->maximum(); v += 40 * pitch) {
        scroll->verticalScrollBar()->setValue(v);
        QApplication::processEvents();
    }
    // Leaves room for editors that are kept for a while but not for growth: with 6 on screen the
    // limit is 38, against 2000 lines.
    QVERIFY2(editors().size() <= 3 * onScreen + 20, qPrintable(QString::number(editors().size())));

    // A line scrolled away may have lost its editor; scrolled back, it shows its values again.
    ScheduleLine *line = body->schedule().at(1498);
    // Changed in the line itself and not through an editor, because the line may have none at this
    // point.
    line->setText(ScheduleLine::Field::SampleId, u"edited"_s);
    scroll->verticalScrollBar()->setValue(1497 * pitch);
    QApplication::processEvents();
    // Asked for again: the pointer "good" from above may be dangling if its editor was dropped
    // while scrolling.
    ScheduleEdit *back = body->existingEditorOf(line);
    QVERIFY(back && back->isVisible());
    QCOMPARE(back->findChild<QLineEdit *>(u"SampleId"_s)->text(), u"edited"_s);
}

void tst_Body::loadSchedule()
{
    QFETCH(bool, clearOnLoad);
    QFETCH(bool, fileExists);
    QFETCH(QStringList, schedule);
    QFETCH(QStringList, cutBuffer);

    const QString file = fileExists
                             ? writeCsv(u"two.csv"_s, u"11,s11,,,f11,Cu,K\n12,s12,,,f12,Zn,K\n"_s)
                             : dir.filePath(u"missing.csv"_s);
    // writeCsv() answers an empty name when it fails, which would otherwise look like a missing
    // file.
    QVERIFY(!file.isEmpty());
    QVERIFY(makeBody(false));
    addLine(u"1"_s);
    // Checked while valid, then the holder number goes: an error only once checked again.
    ScheduleEdit *invalid = addLine(u"5"_s);
    QVERIFY(invalid->checkValues());
    setText(invalid, "HolderNo", QString());
    // Shows that the state is that of the last check: the holder number is gone, yet no error is
    // known.
    QVERIFY(!invalid->hasErrors());

    body->findChild<QCheckBox *>(u"ClearOnLoad"_s)->setChecked(clearOnLoad);
    body->loadSchedule();
    QFileDialog *dialog = body->scheduleFileDialog();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    // Stands in for the operator's choice. The signal alone doesn't close the dialog, so it is
    // hidden by hand.
    emit dialog->fileSelected(file);
    dialog->hide();

    QCOMPARE(holders(body->schedule()), schedule);
    QCOMPARE(holders(body->cutBufferLines()), cutBuffer);
    // Numbers run through old and loaded lines together: without clearing, the file's lines are 3
    // and 4.
    for (int i = 0; i < body->schedule().size(); ++i)
        QCOMPARE(editorAt(i)->findChild<QLabel *>(u"No"_s)->text(), QString::number(i + 1));
    if (fileExists) {
        QCOMPARE(text(body->editorOf(body->schedule().last()), "TargetElm"), u"Zn"_s);
        QCOMPARE(text(body.get(), "ScheduleFile"), file);
        // Every line of the schedule, old and new, shows its validation state.
        QCOMPARE(invalid->hasErrors(), !clearOnLoad);
    } else {
        QVERIFY2(logText().contains(u"Can't open %1"_s.arg(file)), qPrintable(logText()));
        // The field names only a file that was really loaded.
        QCOMPARE(text(body.get(), "ScheduleFile"), QString());
    }
}

void tst_Body::saveAndReload()
{
    QVERIFY(makeBody(false));
    addLine(u"1"_s, u"first"_s);
    addLine(u"2"_s, u"second"_s);

    // The name is used as typed: no suffix is added.
    const QString file = dir.filePath(u"saved-schedule"_s);
    body->saveSchedule();
    QFileDialog *dialog = body->scheduleFileDialog();
    // Loading and saving share one dialog, so its mode has to be set anew each time; a leftover
    // open mode would refuse a new name.
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    emit dialog->fileSelected(file);
    dialog->hide();
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(file + u".csv"_s));
    QCOMPARE(text(body.get(), "ScheduleFile"), file);

    body->loadSchedule();
    emit dialog->fileSelected(file);
    dialog->hide();
    // "Clear on load" is ticked by default, so the reloaded lines take the place of the old ones
    // and are not added to them.
    QCOMPARE(holders(body->schedule()), QStringList({u"1"_s, u"2"_s}));
    QCOMPARE(text(editorAt(1), "SampleId"), u"second"_s);
    // These are the lines from before the reload, moved to the buffer from the last to the first.
    QCOMPARE(holders(body->cutBufferLines()), QStringList({u"2"_s, u"1"_s}));
}

void tst_Body::saveFailureReachesLog()
{
    QVERIFY(makeBody(false));
    addLine(u"1"_s);
    // The folder doesn't exist and saving doesn't create it, so opening the file for writing
    // fails.
    const QString file = dir.filePath(u"no-such-dir/schedule.csv"_s);
    body->saveSchedule();
    emit body->scheduleFileDialog()->fileSelected(file);
    body->scheduleFileDialog()->hide();
    QVERIFY2(logText().contains(u"Can't open %1 to write"_s.arg(file)), qPrintable(logText()));
    // A failed save must not put its name into the field, and the schedule stays as it was.
    QCOMPARE(text(body.get(), "ScheduleFile"), QString());
    QCOMPARE(body->schedule().size(), 1);
}

void tst_Body::loadOption()
{
    const QString file = writeCsv(u"start.csv"_s, u"7,s,,,f,Fe,K\n8,s,,,f,Ni,K\n"_s);
    configure(false, {}, {u"-load"_s, file});
    // Built directly, since makeBody() would call configure() again and wipe out the -load
    // argument.
    body = std::make_unique<Body>();
    QCOMPARE(holders(body->schedule()), QStringList({u"7"_s, u"8"_s}));
    QCOMPARE(text(body.get(), "ScheduleFile"), file);
    QCOMPARE(editorAt(1)->findChild<QLabel *>(u"No"_s)->text(), u"2"_s);
}

void tst_Body::checkButton()
{
    QVERIFY(makeBody(false));
    addLine(u"1"_s);
    addLine(QString());         // error: no holder
    addLine(u"3"_s, QString()); // warning: no sample id
    body->findChild<QPushButton *>(u"Check"_s)->click();
    // The state of the line follows from the button, as no check was made by the test itself.
    QVERIFY(editorAt(1)->hasErrors());
    QVERIFY2(logText().contains(u"Check of 3 lines: errors in lines: 2; warnings in lines: 3."_s),
             qPrintable(logText()));

    // A block-definition file is read only when its line runs: Check reads it now.
    ScheduleEdit *fileLine = editorAt(0);
    fileLine->findChild<QComboBox *>(u"BlockDefType"_s)->setCurrentIndex(1);
    const QString missing = dir.filePath(u"no-such.prm"_s);
    setText(fileLine, "BlockDefFile", missing);
    body->findChild<QPushButton *>(u"Check"_s)->click();
    QVERIFY2(logText().contains(u"Line 1: the block-definition file cannot run: Can't open "
                                "block-file %1"_s.arg(missing)),
             qPrintable(logText()));
    QVERIFY2(logText().contains(u"errors in lines: 1, 2;"_s), qPrintable(logText()));
    // Creates the file under the very path that was missing, so now it opens and its content is
    // judged.
    QFile garbage(missing);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // Five blocks need six nodes, one at each end of a block, and the single QB line gives one.
    garbage.write("QN 5\nQB R-300 10 1\n");
    garbage.close();
    body->findChild<QPushButton *>(u"Check"_s)->click();
    QVERIFY2(logText().contains(u"QB lines give 1 nodes; 5 blocks need 6."_s),
             qPrintable(logText()));
}

// ---- relay events

void tst_Body::greetings()
{
    QVERIFY(makeBody(true, {u"INIT_CMDS_ON_CONNECTED_TO_ORVEL Kandor.remote IsBusy"_s,
                            u"INIT_CMDS_ON_CONNECTED_TO_ORVEL Other.x"_s,
                            u"INIT_CMDS_ON_CONNECTED_TO_TARGET Kandor.remote A B"_s}));
    QCOMPARE(relay.keyLine, u"Belvin secret"_s);
    // Waits for the last line expected, so that the comparison below sees the whole list in its
    // order.
    QVERIFY(relay.waitFor(u"Belvin>Other.x "_s));
    // The first word of a configured command is the receiver and the rest the command, joined with
    // two blanks. "Other.x" has no command, so its line ends with a blank.
    QCOMPARE(relay.received,
             QStringList({u"Belvin>System listnodes"_s, u"Belvin>System flgon Kandor"_s,
                          u"Belvin>Kandor.remote  IsBusy"_s, u"Belvin>Other.x "_s}));
    // Being connected to the relay isn't enough; the target itself must be reported.
    QVERIFY(!body->executor()->isTargetReady());

    relay.received.clear();
    relay.send(u"System>Belvin @listnodes Kandor Belvin"_s);
    QVERIFY(relay.waitFor(u"Belvin>Kandor.remote  A B"_s));
    // RemoteOn goes out before the configured commands for the target.
    QCOMPARE(relay.received,
             QStringList({u"Belvin>Kandor.remote RemoteOn"_s, u"Belvin>Kandor.remote  A B"_s}));
    QVERIFY(body->executor()->isTargetReady());
    // What is sent is logged.
    QVERIFY(logText().contains(u"Belvin>Kandor.remote RemoteOn"_s));
}

void tst_Body::answersFromOtherNodesIgnored()
{
    QVERIFY(makeBody(true));
    relay.send(u"Other>Belvin @listnodes Kandor"_s);
    // The text is right, but the list of nodes counts only when it comes from System, not even
    // from the target itself.
    relay.send(u"Kandor>Belvin @listnodes Kandor"_s);
    // The right sender, but the target isn't in the list.
    relay.send(u"System>Belvin @listnodes Other Belvin"_s);
    // Without this the checks below could pass just because the lines had not been handled yet.
    QVERIFY(relay.sync());
    QVERIFY(!body->executor()->isTargetReady());
    QVERIFY(!relay.received.contains(u"Belvin>Kandor.remote RemoteOn"_s));
}

void tst_Body::events_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<ExecCtrl::Flag>("flag");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("after");
    QTest::addColumn<QString>("message"); // of the error rows; empty: not examined

    using F = ExecCtrl;
    QTest::newRow("Connected from the target readies it")
        << u"Kandor>Belvin _Connected"_s << F::TargetReady << false << true << QString();
    QTest::newRow("Disconnected from the target")
        << u"Kandor>Belvin _Disconnected"_s << F::TargetReady << true << false << QString();
    // Starts with the flag set, because a wrongly accepted event would clear it; a row that
    // started with false could not show the difference.
    QTest::newRow("Disconnected of another node ignored")
        << u"Other>Belvin _Disconnected"_s << F::TargetReady << true << true << QString();
    QTest::newRow("EvChangerMoving 1 sets holder moving")
        << u"Kandor>Belvin _EvChangerMoving 1"_s << F::SHolderMoving << false << true << QString();
    QTest::newRow("EvChangerMoving 0 clears it")
        << u"Kandor>Belvin _EvChangerMoving 0"_s << F::SHolderMoving << true << false << QString();
    // A missing parameter counts like 0, so the flag can't stay set by such an event.
    QTest::newRow("EvChangerMoving without parameter clears it")
        << u"Kandor>Belvin _EvChangerMoving"_s << F::SHolderMoving << true << false << QString();
    QTest::newRow("EvMovingCurTh 1 sets mono moving")
        << u"Kandor>Belvin _EvMovingCurTh 1"_s << F::MainThMoving << false << true << QString();
    // Only the parameter 1 means moving; other numbers clear the flag.
    QTest::newRow("EvMovingCurTh 2 is not moving")
        << u"Kandor>Belvin _EvMovingCurTh 2"_s << F::MainThMoving << true << false << QString();
    QTest::newRow("EvStartMeas") << u"Kandor>Belvin _EvStartMeas"_s << F::InXAFSMeas << false
                                 << true << QString();
    QTest::newRow("EvStartQMeas") << u"Kandor>Belvin _EvStartQMeas"_s << F::InXAFSMeas << false
                                  << true << QString();
    QTest::newRow("EvEndMeas") << u"Kandor>Belvin _EvEndMeas"_s << F::InXAFSMeas << true << false
                               << QString();
    QTest::newRow("EvEndQMeas") << u"Kandor>Belvin _EvEndQMeas"_s << F::InXAFSMeas << true << false
                                << QString();
    QTest::newRow("EvEndDarkMeas")
        << u"Kandor>Belvin _EvEndDarkMeas"_s << F::DarkMeasuring << true << false << QString();
    // The message is everything after the event's name, including the blank that separates them.
    QTest::newRow("EvErrStartXAFSMeas keeps the leading blank")
        << u"Kandor>Belvin _EvErrStartXAFSMeas no beam"_s << F::ErrStartingXafsMeas << false << true
        << u" no beam"_s;
    QTest::newRow("EvErrRemote") << u"Kandor>Belvin _EvErrRemote motor fault"_s << F::ErrRemote
                                 << false << true << u" motor fault"_s;
    QTest::newRow("EvErrChangerMove") << u"Kandor>Belvin _EvErrChangerMove stuck"_s
                                      << F::ErrSHolderMove << false << true << QString();
    QTest::newRow("EvStartMeas from another node ignored")
        << u"Other>Belvin _EvStartMeas"_s << F::InXAFSMeas << false << false << QString();
    QTest::newRow("EvErrRemote from another node ignored")
        << u"Other>Belvin _EvErrRemote x"_s << F::ErrRemote << false << false << QString();
}

void tst_Body::events()
{
    QFETCH(QString, line);
    QFETCH(ExecCtrl::Flag, flag);
    QFETCH(bool, before);
    QFETCH(bool, after);
    QFETCH(QString, message);

    QVERIFY(makeBody(true));
    ExecCtrl *ctrl = body->executor()->ctrl();
    // Puts the flag into the row's starting state, so that the event's effect, or its absence, can
    // be seen.
    ctrl->setFlag(flag, before);
    relay.received.clear();
    relay.send(line);
    QVERIFY(relay.sync());
    QCOMPARE(ctrl->flag(flag), after);
    // The two kinds of error keep their messages apart, so each is read from its own place.
    if (flag == ExecCtrl::ErrStartingXafsMeas && !message.isEmpty())
        QCOMPARE(ctrl->errMsg(), message);
    if (flag == ExecCtrl::ErrRemote && !message.isEmpty())
        QCOMPARE(ctrl->errRemoteMsg(), message);
    // The node is greeted whenever it appears.
    QCOMPARE(relay.received.contains(u"Belvin>Kandor.remote RemoteOn"_s),
             flag == ExecCtrl::TargetReady && after && !before);
}

void tst_Body::blockNumAnswer_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("blockNum");
    QTest::addColumn<bool>("stillAsking");

    // The rows use different numbers, 7 and 5, and the test starts from 3, so a number left from
    // before can't pass for an answer.
    QTest::newRow("answer of the target's channel")
        << u"Kandor.remote>Belvin @GetBlockNum 7"_s << 7 << false;
    QTest::newRow("answer of the target node") << u"Kandor>Belvin @GetBlockNum 5"_s << 5 << false;
    QTest::newRow("answer of another node ignored")
        << u"Other.remote>Belvin @GetBlockNum 7"_s << 3 << true;
    // "@" marks an answer and "_" an event; the same name with the wrong mark must not end the
    // question.
    QTest::newRow("an event of that name is no answer")
        << u"Kandor.remote>Belvin _GetBlockNum 7"_s << 3 << true;
}

void tst_Body::blockNumAnswer()
{
    QFETCH(QString, line);
    QFETCH(int, blockNum);
    QFETCH(bool, stillAsking);

    QVERIFY(makeBody(true));
    Exec *exec = body->executor();
    // Starts with block 3 and an open question: an ignored line leaves both as they are.
    exec->setReceivedBlockNum(3);
    exec->setBusyAskingBlockNum(true);
    relay.send(line);
    QVERIFY(relay.sync());
    QCOMPARE(exec->blockNum(), blockNum);
    QCOMPARE(exec->flag(ExecCtrl::BusyAskingBlockNum), stillAsking);
}

void tst_Body::unknownCommand()
{
    QVERIFY(makeBody(true));
    // No "@" or "_" before the word makes it a command. The window knows none of that name and
    // answers with an error, so the sender isn't left waiting.
    relay.send(u"Kandor>Belvin Start"_s);
    QVERIFY(relay.waitFor(u"Belvin>Kandor @Start Er: Unknown Command"_s));
    QTRY_VERIFY(logText().contains(u"**** Er: Start"_s));
}

// Every command of a flood is answered, but only the first few of a second get their two log
// lines each; the rest become one summary line per sender.
void tst_Body::unknownCommandFlood()
{
    QVERIFY(makeBody(true));
    const int count = 200;
    QString burst;
    for (int i = 0; i < count; ++i)
        burst += u"Other>Belvin Nope%1\n"_s.arg(i);
    // Sent in one write, so that the commands arrive close together and fall under the limit per
    // second.
    relay.client->write(burst.toLatin1());
    QVERIFY(relay.sync());
    int answers = 0;
    // Adds 1 for each line that matches, as a bool counts as 0 or 1. as_const keeps the loop from
    // copying the list.
    for (const QString &l : std::as_const(relay.received))
        answers += l.startsWith(u"Belvin>Other @Nope"_s) && l.endsWith(u" Er: Unknown Command"_s);
    QCOMPARE(answers, count);
    const QString log = logText();
    // The answer and its log lines are separate matters: 200 answers go out, but each kind of log
    // line stops at the limit.
    QCOMPARE(log.count(u"**** Er: Nope"_s), UnknownCommandLog::LoggedPerSecond);
    QCOMPARE(log.count(u"---- Snd Belvin>Other @Nope"_s), UnknownCommandLog::LoggedPerSecond);
    // The summary comes later than the lines it stands for, hence the wait. Its number is 200 less
    // those logged one by one.
    QTRY_VERIFY_WITH_TIMEOUT(logText().contains(u"%1 more unknown commands from Other"_s.arg(
                                 count - UnknownCommandLog::LoggedPerSecond)),
                             5000);
}

// The common beginning of the tests that need a run in progress. A failed check returns only from
// here, so callers must ask QTest::currentTestFailed() before they go on.
void tst_Body::startRunOfOneLine()
{
    QVERIFY(makeBody(true));
    makeReady();
    addLine(u"1"_s);
    body->findChild<QPushButton *>(u"Go"_s)->click();
    QVERIFY(body->executor()->running());
    QCOMPARE(text(body.get(), "CurrentNo"), u"1"_s);
    QCOMPARE(editorAt(0)->styleSheet(), running);
}

void tst_Body::connectionLostStopsRun()
{
    startRunOfOneLine();
    if (QTest::currentTestFailed())
        return;
    // Closed from the relay's side, as when the server goes away during a run.
    relay.client->disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!body->executor()->running(), 10000);
    QVERIFY(!body->executor()->isTargetReady());
    // The line that was being measured counts as failed, just as after Stop.
    QCOMPARE(editorAt(0)->styleSheet(), failed);
    QCOMPARE(text(body.get(), "CurrentNo"), u"-"_s);
    QVERIFY2(logText().contains(u"The connection to Orvel is closed; Kandor is no longer ready."_s),
             qPrintable(logText()));
    // After a reconnection the node must be reported again before a start is accepted.
    QVERIFY(!body->checkBeforeRun());
}

// ---- run control

void tst_Body::runChecks_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QStringList>("holderNos"); // empty: a line with an error
    QTest::addColumn<QString>("message");       // empty: the run starts

    // The rows give the order of the checks: connection, then node, then values. The invalid line
    // is there to show that the earlier reason is the one reported.
    QTest::newRow("not connected wins over invalid lines")
        << false << false << QStringList{u""_s} << u"Not connected to Orvel."_s;
    QTest::newRow("node not ready wins over invalid lines")
        << true << false << QStringList{u""_s} << u"Kandor is not connected."_s;
    QTest::newRow("invalid line") << true << true << QStringList{u"1"_s, u""_s, u""_s}
                                  << u"Some invalid values are in the Schedule."_s;
    QTest::newRow("valid lines start") << true << true << QStringList{u"1"_s, u"2"_s} << QString();
}

void tst_Body::runChecks()
{
    QFETCH(bool, connected);
    QFETCH(bool, ready);
    QFETCH(QStringList, holderNos);
    QFETCH(QString, message);

    // Without a connection the window is built with CONNECT_TO_ORVEL 0, so it doesn't even try.
    QVERIFY(makeBody(connected));
    if (ready)
        makeReady();
    for (const QString &h : holderNos) {
        // Checked while valid, then given the row's holder number without a new check, so
        // that a line the run check skips keeps its old state.
        ScheduleEdit *line = addLine(u"9"_s, QString()); // no sample id: a warning only
        line->checkValues();
        QVERIFY(!line->hasErrors());
        setText(line, "HolderNo", h);
    }
    // Counts the starts that the window passes on to the executor.
    QSignalSpy starts(body.get(), &Body::startExec);
    body->findChild<QPushButton *>(u"Go"_s)->click();

    Exec *exec = body->executor();
    const bool accepted = message.isEmpty();
    QCOMPARE(exec->running(), accepted);
    QCOMPARE(starts.count(), accepted ? 1 : 0);
    // A refused start sets the same flag as an error reported by the target, so the status panel
    // shows both in the same way.
    QCOMPARE(exec->flag(ExecCtrl::ErrStartingXafsMeas), !accepted);
    QCOMPARE(exec->ctrl()->errMsg(), message);
    QCOMPARE(body->findChild<QPushButton *>(u"Go"_s)->styleSheet(), accepted ? runningGo : idleGo);
    // Only the "invalid line" row has three lines, the second and third of them without a holder
    // number.
    if (holderNos.size() == 3) {
        // Checking stops at the first line with an error: the third was never checked.
        QVERIFY(editorAt(1)->hasErrors());
        QVERIFY(!editorAt(2)->hasErrors());
    }
    if (accepted) {
        QCOMPARE(starts.at(0).at(0).value<Exec::ResumeMode>(), Exec::FromInit);
        // The lines themselves are handed over, not copies: the lists compare pointers.
        QCOMPARE(starts.at(0).at(1).value<QList<ScheduleLine *>>(), body->schedule());
    }
}

// The refusal is logged with every line in error and its first error, the first of them is
// scrolled into view, and the status panel's message goes once the schedule has changed.
void tst_Body::refusedStartSaysWhereAndWhy()
{
    QVERIFY(makeBody(true));
    makeReady();
    body->resize(1316, 500);
    body->show();
    QVERIFY(QTest::qWaitForWindowExposed(body.get()));
    for (int i = 1; i <= 12; ++i)
        addLine(QString::number(i))->checkValues();
    ScheduleEdit *eighth = editorAt(7);
    ScheduleEdit *eleventh = editorAt(10);
    setText(eighth, "HolderNo", QString()); // found by the run check
    setText(eleventh, "TargetElm", u"Xx"_s);
    eleventh->checkValues(); // as at its last edit
    auto *scroll = body->findChild<QScrollArea *>(u"MainScroll"_s);
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);

    body->findChild<QPushButton *>(u"Go"_s)->click();
    Exec *exec = body->executor();
    QVERIFY(!exec->running());
    QCOMPARE(exec->ctrl()->errMsg(), u"Some invalid values are in the Schedule."_s);
    const QString log = logText();
    QVERIFY2(log.contains(u"The run was not started: Some invalid values are in the Schedule. "
                          u"Lines in error: 8 (Holder No. must be specified.), 11 (Target "
                          u"Element must be specified.)."_s),
             qPrintable(log));
    QVERIFY(body->logWindow()->isVisible()); // a red line while nothing runs
    const QRect shown = scroll->viewport()->rect();
    // Moves the strip's rectangle into the viewport's coordinates. Only the left corners are
    // tested below: the whole height must be visible, the width need not be.
    const QRect lineRect(eighth->mapTo(scroll->viewport(), QPoint(0, 0)), eighth->size());
    QVERIFY2(shown.contains(lineRect.topLeft()) && shown.contains(lineRect.bottomLeft()),
             qPrintable(u"line at %1, %2"_s.arg(lineRect.top()).arg(lineRect.bottom())));

    eighth->findChild<QPushButton *>(u"Errors"_s)->click();
    QCOMPARE(eighth->errorBox()->windowTitle(), u"Line 8: Errors"_s);
    eighth->errorBox()->hide();

    // Nothing has changed yet (the check's own work included).
    body->runAssistant()->settle();
    QCOMPARE(exec->ctrl()->errMsg(), u"Some invalid values are in the Schedule."_s);

    // Cutting the line is a real change, and the message and its flag go with it after a short
    // delay.
    eighth->findChild<QPushButton *>(u"Cut"_s)->click();
    QTRY_COMPARE_WITH_TIMEOUT(exec->ctrl()->errMsg(), QString(), 10000);
    QVERIFY(!exec->flag(ExecCtrl::ErrStartingXafsMeas));
}

void tst_Body::startWhileRunningDoesNothing()
{
    startRunOfOneLine();
    if (QTest::currentTestFailed())
        return;
    // Set up after the first start, so the count must stay at 0.
    QSignalSpy starts(body.get(), &Body::startExec);
    body->findChild<QPushButton *>(u"Go"_s)->click();
    body->findChild<QPushButton *>(u"Resume"_s)->click();
    QCOMPARE(starts.count(), 0);
    QVERIFY(body->executor()->running());
    // A second start is ignored, not refused: it sets no error and leaves the line's colour alone.
    QVERIFY(!body->executor()->flag(ExecCtrl::ErrStartingXafsMeas));
    QCOMPARE(editorAt(0)->styleSheet(), running);
    QVERIFY(relay.sync());
    // The count covers the whole run so far: one from the real start and none from the two extra
    // clicks.
    QCOMPARE(relay.received.count(u"Belvin>Kandor.remote SetTolvane 1"_s), 1);
}

void tst_Body::generatedFileNames()
{
    QVERIFY(makeBody(true));
    makeReady();
    addLine(u"1"_s, u"s"_s, QString());
    addLine(u"2"_s, u"s"_s, u"given"_s);
    addLine(u"3"_s, u"s"_s, u" "_s); // blank counts as empty
    body->findChild<QPushButton *>(u"Go"_s)->click();
    QVERIFY(body->executor()->running());

    // Date, time, line number with five digits, element and edge, joined by hyphens.
    const QRegularExpression form(u"^(\\d{6})-(\\d{6})-(\\d{5})-Cu-K$"_s);
    const QRegularExpressionMatch first = form.match(text(editorAt(0), "DataFile"));
    const QRegularExpressionMatch third = form.match(text(editorAt(2), "DataFile"));
    QVERIFY2(first.hasMatch(), qPrintable(text(editorAt(0), "DataFile")));
    QVERIFY2(third.hasMatch(), qPrintable(text(editorAt(2), "DataFile")));
    QCOMPARE(first.captured(3), u"00001"_s);
    // The number is that of the line and doesn't count the generated names; otherwise the third
    // line, second to get a name, would have 00002.
    QCOMPARE(third.captured(3), u"00003"_s);
    // Six digits alone could be any number; these two checks make sure that they form a date and a
    // time.
    QVERIFY(QDate::fromString(first.captured(1), u"yyMMdd"_s).isValid());
    QVERIFY(QTime::fromString(first.captured(2), u"hhmmss"_s).isValid());
    QCOMPARE(text(editorAt(1), "DataFile"), u"given"_s);
}

void tst_Body::resumeModes_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<Exec::ResumeMode>("mode");

    QTest::newRow("This(here) resumes the current line") << u"ResumeFromHere"_s << Exec::FromHere;
    QTest::newRow("This(Begin) starts from the first line")
        << u"ResumeFromInit"_s << Exec::FromInit;
    QTest::newRow("Next resumes after the current line") << u"ResumeFromNext"_s << Exec::FromNext;
}

void tst_Body::resumeModes()
{
    QFETCH(QString, radio);
    QFETCH(Exec::ResumeMode, mode);

    QVERIFY(makeBody(true));
    makeReady();
    addLine(u"1"_s);
    // The radio button only chooses where to begin; nothing starts until Resume is pressed.
    body->findChild<QRadioButton *>(radio)->setChecked(true);
    QSignalSpy starts(body.get(), &Body::startExec);
    body->findChild<QPushButton *>(u"Resume"_s)->click();
    // Resume starts in all three modes even though nothing has run before, and the mode is passed
    // on as chosen.
    QCOMPARE(starts.count(), 1);
    QCOMPARE(starts.at(0).at(0).value<Exec::ResumeMode>(), mode);
    QCOMPARE(body->findChild<QPushButton *>(u"Go"_s)->styleSheet(), runningGo);
}

void tst_Body::coloursAfterFinish_data()
{
    QTest::addColumn<int>("idx");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("numberWhileRunning");
    QTest::addColumn<QStringList>("styles"); // after the finish

    // idx counts from 0 and the number shown from 1, so index 1 appears as "2".
    QTest::newRow("line 2 finished well")
        << 1 << true << u"2"_s << QStringList{QString(), finishedWell, QString()};
    QTest::newRow("line 2 failed")
        << 1 << false << u"2"_s << QStringList{QString(), failed, QString()};
    // The number is shown as index + 1 without regard to the three lines that exist, and the
    // finish must not touch a line that isn't there.
    QTest::newRow("index past the schedule colours nothing")
        << 5 << true << u"6"_s << QStringList{QString(), QString(), QString()};
    QTest::newRow("no line running")
        << -1 << false << u"-"_s << QStringList{QString(), QString(), QString()};
}

void tst_Body::coloursAfterFinish()
{
    QFETCH(int, idx);
    QFETCH(bool, ok);
    QFETCH(QString, numberWhileRunning);
    QFETCH(QStringList, styles);

    // Needs no relay: the test calls the two slots itself in place of a run.
    QVERIFY(makeBody(false));
    for (const QString &h : {u"1"_s, u"2"_s, u"3"_s})
        addLine(h);
    editorAt(0)->setStyleSheet(finishedWell); // a colour left from an earlier line

    body->noticedExecuting(idx);
    QCOMPARE(text(body.get(), "CurrentNo"), numberWhileRunning);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(editorAt(i)->styleSheet(), i == idx ? running : QString());

    // The finish is told without an index, so the window has to remember which line was running.
    body->noticedExecFinished(ok);
    QCOMPARE(text(body.get(), "CurrentNo"), u"-"_s);
    QStringList got;
    for (ScheduleLine *line : body->schedule())
        got << body->editorOf(line)->styleSheet();
    QCOMPARE(got, styles);
}

void tst_Body::stopColoursLineAsFailure()
{
    startRunOfOneLine();
    if (QTest::currentTestFailed())
        return;
    body->noticedCurrentExecStage(u"Initialize"_s);
    QCOMPARE(text(body.get(), "StageName"), u"Initialize"_s);

    body->findChild<QPushButton *>(u"Stop"_s)->click();
    QVERIFY(!body->executor()->running());
    QCOMPARE(editorAt(0)->styleSheet(), failed);
    QCOMPARE(text(body.get(), "CurrentNo"), u"-"_s);
    QCOMPARE(body->findChild<QPushButton *>(u"Go"_s)->styleSheet(), idleGo);
    QVERIFY(relay.waitFor(u"Belvin>Kandor.remote SetTolvane 0"_s));
    // Asked without another wait: Stop must have reached the relay by the time SetTolvane 0 has.
    QVERIFY(relay.received.contains(u"Belvin>Kandor.remote Stop"_s));
}

void tst_Body::closingDuringRunAsks_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("No keeps the run and the window") << false;
    QTest::newRow("Yes stops the run, then closes") << true;
}

void tst_Body::closingDuringRunAsks()
{
    QFETCH(bool, confirm);
    // A folder for each row, so that exactly one journal can be expected below.
    const QString journalDir = dir.filePath(u"journal-%1"_s.arg(confirm));
    QVERIFY(QDir().mkpath(journalDir));
    QVERIFY(makeBody(true, {u"RUN_JOURNAL_DIR \"%1\""_s.arg(journalDir)}));
    makeReady();
    addLine(u"7"_s, u"CuO-pellet"_s);
    body->show();
    body->findChild<QPushButton *>(u"Go"_s)->click();
    QVERIFY(body->executor()->running());
    QSignalSpy closed(body.get(), &Body::closed);

    QString question;
    // close() doesn't return while the question is open. The timer fires inside the message box's
    // own event loop, reads the text and presses the button. Capturing by reference works because
    // this function is still waiting in close().
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        question = box->text();
        box->button(confirm ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    const bool gone = body->close();

    QVERIFY2(question.contains(u"Line 1 (holder 7, sample CuO-pellet) is being measured."_s),
             qPrintable(question));
    // close() tells whether the window accepted, so "No" must give false and leave the run, the
    // window and the signal untouched.
    QCOMPARE(gone, confirm);
    QCOMPARE(closed.count(), confirm ? 1 : 0);
    QCOMPARE(body->executor()->running(), !confirm);
    QCOMPARE(body->isVisible(), !confirm);
    if (!confirm)
        return;
    QVERIFY(relay.waitFor(u"Belvin>Kandor.remote Stop"_s));
    const QStringList journals = QDir(journalDir).entryList(QDir::Files);
    QCOMPARE(journals.size(), 1);
    QFile journal(QDir(journalDir).filePath(journals.first()));
    QVERIFY(journal.open(QIODevice::ReadOnly | QIODevice::Text));
    // The journal must give the reason why the run ended, and a run stopped by closing the window
    // counts as stopped by the operator.
    QVERIFY(QString::fromUtf8(journal.readAll()).contains(u"stopped by the operator"_s));
}

void tst_Body::closingWhileIdleAsksNothing()
{
    QVERIFY(makeBody(false));
    addLine(u"1"_s);
    body->show();
    QSignalSpy closed(body.get(), &Body::closed);
    bool asked = false;
    // Runs only if close() opens a box and waits in it. It then dismisses the box, so that the
    // test fails instead of hanging.
    QTimer::singleShot(0, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = true;
            box->reject();
        }
    });
    QVERIFY(body->close());
    QCOMPARE(closed.count(), 1);
    QVERIFY(!asked);
}

// Supplies main() with the QApplication that the widgets need.
QTEST_MAIN(tst_Body)
#include "tst_body.moc"
