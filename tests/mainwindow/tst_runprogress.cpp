/*
 * Checks the time estimate of a run, with made-up moments counted from t0 instead of a real clock.
 * begin() takes the estimates of the whole schedule and the indexes of the lines to run;
 * lineStarted() and lineEnded() then feed in measured times. The ratio of measured to estimated
 * seconds scales what is left.
 */
#include "mainwindow/runprogress.h"

#include <QTest>

class tst_RunProgress : public QObject
{
    Q_OBJECT

private slots:
    void learnsFromMeasuredLines();
    void stoppedLineTeachesNothing();
    void currentLineCountsDown();
    void zeroEstimatesKeepRatioOne();
};

namespace {
const QDateTime t0(QDate(2024, 5, 1), QTime(22, 0));
}

void tst_RunProgress::learnsFromMeasuredLines()
{
    RunProgress p;
    p.begin({100, 100, 200}, {0, 1, 2});
    QCOMPARE(p.total(), 3);
    QCOMPARE(p.remainingSeconds(t0), 400.0);

    p.lineStarted(0, t0);
    p.lineEnded(t0.addSecs(150), true);
    QCOMPARE(p.done(), 1);
    QCOMPARE(p.learnedFrom(), 1);
    QCOMPARE(p.ratio(), 1.5);
    QCOMPARE(p.remainingSeconds(t0.addSecs(150)), 450.0);

    p.lineStarted(1, t0.addSecs(150));
    p.lineEnded(t0.addSecs(200), true);
    // (150 + 50) / (100 + 100)
    QCOMPARE(p.ratio(), 1.0);
    QCOMPARE(p.remainingSeconds(t0.addSecs(200)), 200.0);
}

void tst_RunProgress::stoppedLineTeachesNothing()
{
    RunProgress p;
    p.begin({100, 100}, {0, 1});
    p.lineStarted(0, t0);
    p.lineEnded(t0.addSecs(5), false);
    QCOMPARE(p.done(), 0);
    QCOMPARE(p.learnedFrom(), 0);
    QCOMPARE(p.ratio(), 1.0);
    // The stopped line is over: only the line not yet run is left.
    QCOMPARE(p.remainingSeconds(t0.addSecs(5)), 100.0);
}

void tst_RunProgress::currentLineCountsDown()
{
    RunProgress p;
    p.begin({0, 100, 60}, {1, 2});
    p.lineStarted(1, t0);
    QCOMPARE(p.remainingSeconds(t0.addSecs(30)), 130.0);
    // Over its estimate, the running line adds nothing (never a negative time).
    QCOMPARE(p.remainingSeconds(t0.addSecs(500)), 60.0);
    p.end();
    QVERIFY(!p.active());
}

void tst_RunProgress::zeroEstimatesKeepRatioOne()
{
    RunProgress p;
    p.begin({0, 50}, {0, 1});
    p.lineStarted(0, t0);
    p.lineEnded(t0.addSecs(40), true);
    QCOMPARE(p.done(), 1);
    // The line counts as done, but an estimate of 0 gives nothing to divide by, so it is left out
    // of the ratio.
    QCOMPARE(p.learnedFrom(), 0);
    QCOMPARE(p.ratio(), 1.0);
    QCOMPARE(p.remainingSeconds(t0.addSecs(40)), 50.0);
}

QTEST_GUILESS_MAIN(tst_RunProgress)
#include "tst_runprogress.moc"
