/*
 * Checks how RunOptions turns a typed finish time into a deadline. The data rows pair a text with
 * its expected validity and deadline, and the test hands the text to a fresh RunOptions along with
 * a fixed typing moment, so the results don't depend on the real clock.
 */
#include "mainwindow/runoptions.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class tst_RunOptions : public QObject
{
    Q_OBJECT

private slots:
    void finishBy_data();
    void finishBy();
};

void tst_RunOptions::finishBy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("deadline");

    // Must stay the same day as typedAt in finishBy(). Being the last of the year, it makes a
    // next-day result cross month and year: at 22:00, "6:00" gives 6:00 on 1 January 2027.
    const QDate day(2026, 12, 31);
    QTest::newRow("empty: no limit") << QString() << true << QDateTime();
    QTest::newRow("blanks: no limit") << u"  "_s << true << QDateTime();
    QTest::newRow("later today") << u"23:30"_s << true << QDateTime(day, QTime(23, 30));
    QTest::newRow("with seconds") << u" 22:00:15 "_s << true << QDateTime(day, QTime(22, 0, 15));
    QTest::newRow("single-digit hour is tomorrow morning")
        << u"6:00"_s << true << QDateTime(day.addDays(1), QTime(6, 0));
    QTest::newRow("the very minute typed is tomorrow")
        << u"22:00"_s << true << QDateTime(day.addDays(1), QTime(22, 0));
    QTest::newRow("hour 24 refused") << u"24:00"_s << false << QDateTime();
    QTest::newRow("minute 60 refused") << u"10:60"_s << false << QDateTime();
    QTest::newRow("no colon refused") << u"0600"_s << false << QDateTime();
    QTest::newRow("words refused") << u"tomorrow"_s << false << QDateTime();
}

// Times are taken as the next time the clock shows them, counted from the moment typed.
void tst_RunOptions::finishBy()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QDateTime, deadline);
    RunOptions options;
    QSignalSpy changed(&options, &RunOptions::finishByChanged);
    const QDateTime typedAt(QDate(2026, 12, 31), QTime(22, 0));
    QCOMPARE(options.setFinishBy(text, typedAt), valid);
    QCOMPARE(options.finishByValid(), valid);
    QCOMPARE(options.deadline(), deadline);
    // The text is kept as typed, even when refused or padded with blanks.
    QCOMPARE(options.finishByText(), text);
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(tst_RunOptions)
#include "tst_runoptions.moc"
