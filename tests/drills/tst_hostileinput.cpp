// Hostile input through the relay while a schedule runs: another node with a key floods the
// program with events and unknown commands, and the node's messages carry markup and long
// texts (from a data-file name of the schedule). The run must go on, the program must stay on
// the relay, and nothing the node sends may be read as markup or widen the window.

#include "beamline.h"
#include "drillsupport.h"

#include "exec/execctrl.h"
#include "mainwindow/body.h"
#include "relay/orvel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

QByteArray quickLine(int n, const QByteArray &dataFile)
{
    return QByteArray::number(n) + ",Cu-foil-" + QByteArray::number(n) + ",Cu foil,," + dataFile +
           ",Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,8,1,eV,R-300,4665,0.300107\n";
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Drill::startCapture(); }
    void cleanupTestCase() { Drill::stopCapture(); }
    void floodFromAnotherNode();
    void markupFromTheNode();
};

// Up to 100 000 events and 100 000 unknown commands a second from a node with a key, during a run
// of three lines. Before, the program fell behind at about 500 commands a second (each answered and
// logged twice), until the relay closed it for not reading and the run stopped.
void TestHostileInput::floodFromAnotherNode()
{
    // The suite's reduced drill floods at a quarter of the rate, so that a two-core machine
    // building with sanitizers still keeps up; scripts/soak runs the full rate.
    const int perSecond = Drill::fullSize() ? 100000 : 25000;
    const double seconds = Drill::fullSize() ? 30 : 4;
    Beamline line;
    QVERIFY2(line.setUp(quickLine(1, "flood-1.dat") + quickLine(2, "flood-2.dat") +
                            quickLine(3, "flood-3.dat"),
                        {QStringLiteral("--time-scale"),
                         Drill::fullSize() ? QStringLiteral("1") : QStringLiteral("0.2")}),
             qPrintable(line.error()));

    QProcess flood;
    flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    line.press("Go");
    flood.start(QStringLiteral(TOLVANE_FLOOD_NODE),
                {QString::number(line.port()), line.keyDir() + QStringLiteral("/Other.key"),
                 QStringLiteral("Other"), QStringLiteral("Belvin"), QString::number(perSecond),
                 QString::number(seconds)});
    QVERIFY(flood.waitForStarted(20000));
    QVERIFY2(line.waitFinished(1, 300000), qPrintable(line.diagnostics()));
    QTRY_VERIFY_WITH_TIMEOUT(flood.state() == QProcess::NotRunning, 120000);
    const QString report = QString::fromLocal8Bit(flood.readAllStandardOutput());
    const qint64 ms = clock.elapsed();

    static const QRegularExpression counts(
        QStringLiteral("sent (\\d+) events and (\\d+) commands .*\\((\\d+) not sent.*; (\\d+) "
                       "answers, the last ([0-9.-]+) s"));
    const QRegularExpressionMatch m = counts.match(report);
    QVERIFY2(m.hasMatch(), qPrintable(report));
    const qint64 commands = m.captured(2).toLongLong();
    const qint64 answers = m.captured(4).toLongLong();
    const QString log = Drill::logText(*line.body());
    const int summaries = int(log.count(QStringLiteral("more unknown commands from Other")));

    Drill::figure(
        QStringLiteral("flood from another node"),
        QStringLiteral("%1 events and %2 unknown commands a second for %3 s during a "
                       "run of 3 lines: run %4 in %5 s; %6 of %7 commands answered, "
                       "the last %8 s after the flood; %9 lines the relay could not take; "
                       "%10 summary lines in the log; the program stayed on the relay: %11")
            .arg(perSecond)
            .arg(perSecond)
            .arg(seconds)
            .arg(line.finishes().value(0) ? QStringLiteral("finished") : QStringLiteral("failed"))
            .arg(ms / 1000.0, 0, 'f', 1)
            .arg(answers)
            .arg(commands)
            .arg(m.captured(5))
            .arg(m.captured(3))
            .arg(summaries)
            .arg(line.body()->relay()->isConnected() ? QStringLiteral("yes")
                                                     : QStringLiteral("no")));
    QCOMPARE(line.finishes(), QList<bool>{true});
    QVERIFY(line.missingDataFiles().isEmpty());
    QVERIFY(line.body()->relay()->isConnected());
    QVERIFY2(!line.relay().output().contains(QStringLiteral("closing node Belvin")),
             qPrintable(line.relay().tail()));
    QCOMPARE(answers, commands);
    QVERIFY(summaries >= 1);
    // A few answers logged one by one per second of the run, however long a loaded machine
    // takes to work through the flood.
    const int answersLogged = int(log.count(QStringLiteral("**** Er: Nope")));
    QVERIFY2(answersLogged <= (ms / 1000.0 + 3) * 3,
             qPrintable(QStringLiteral("%1 answers logged in %2 ms").arg(answersLogged).arg(ms)));
    QVERIFY(line.keyLeaks().isEmpty());
}

// The node's error messages quote a data-file name of the schedule, markup included: it is
// shown as the characters it is, in a label that does not grow the window.
void TestHostileInput::markupFromTheNode()
{
    // Longer than a file name may be: the node cannot create the file and says so, with the
    // name, in an "Err Remote" event.
    const QByteArray name = "<img src=zero.png><font size=7>" + QByteArray(300, 'x') + ".dat";
    Beamline line;
    QVERIFY2(line.setUp(quickLine(1, name) + quickLine(2, "after-markup.dat"),
                        {QStringLiteral("--time-scale"), QStringLiteral("0.2")}),
             qPrintable(line.error()));
    Body *body = line.body();
    const int widthBefore = body->window()->minimumSizeHint().width();
    line.press("Go");
    QVERIFY2(line.waitFinished(1), qPrintable(line.diagnostics()));
    QCOMPARE(line.finishes(), QList<bool>{true});

    auto *remote = body->findChild<QLabel *>(QStringLiteral("ErrRemoteMsg"));
    QVERIFY(remote);
    QTRY_VERIFY_WITH_TIMEOUT(
        remote->text().contains(QStringLiteral("<img src=zero.png><font size=7>")), 5000);
    QCOMPARE(remote->textFormat(), Qt::PlainText);
    QApplication::processEvents();
    const int widthAfter = body->window()->minimumSizeHint().width();
    Drill::figure(QStringLiteral("markup from the node"),
                  QStringLiteral("an Err Remote message of %1 characters quoting <img> and "
                                 "<font> markup: shown as plain text; window minimum width %2 px "
                                 "before, %3 px after; run finished")
                      .arg(remote->text().size())
                      .arg(widthBefore)
                      .arg(widthAfter));
    QCOMPARE(widthAfter, widthBefore);
}

DRILL_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"
