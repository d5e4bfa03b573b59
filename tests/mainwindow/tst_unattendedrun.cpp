/*
 * Checks that the settings for an unattended run reach the executor and the options model, both
 * from configuration keys and from the controls of the main window. makeBody() writes a
 * configuration, loads it into the global config and builds a new Body from it; the tests then
 * find widgets by object name, operate them and compare the model behind them. The tests work in a
 * temporary current directory, and no run is started.
 */
#include "testfixtures.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "exec/exec.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "mainwindow/unattendedrun.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using testsupport::loadElementTable;

// The run-bar controls and keys of an unattended run, on a main window without a relay.
class tst_UnattendedRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Leaves the temporary folder before m_dir is destroyed and removes it.
    void cleanupTestCase() { QDir::setCurrent(m_oldCurrent); }
    void cleanup();
    void keysSetThePolicy_data();
    void keysSetThePolicy();
    void finishByField();
    void stopAfterLineNeedsARun();

private:
    void makeBody(const QByteArray &extra);
    QString logText() const;

    QTemporaryDir m_dir;
    QString m_oldCurrent;
    std::unique_ptr<Body> m_body;
};

void tst_UnattendedRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(loadElementTable());
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void tst_UnattendedRun::cleanup()
{
    m_body.reset();
}

// The order matters: clear() drops the keys of the test before, the new file is read, the option
// tables are rebuilt from it, and the Body comes last so that it starts with these settings.
void tst_UnattendedRun::makeBody(const QByteArray &extra)
{
    QFile cfg(m_dir.filePath(u"body.cfg"_s));
    QVERIFY(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    // The extra text follows as further lines of the file, so each key in it needs its own line
    // end.
    cfg.write("CONNECT_TO_ORVEL 0\nCSV_FILE_LOCATION \"" + m_dir.filePath(u"sch"_s).toUtf8() +
              "\"\n" + extra);
    cfg.close();
    config.clear();
    QVERIFY(config.readFile(cfg.fileName()));
    buildOptionTables(config);
    m_body = std::make_unique<Body>();
}

QString tst_UnattendedRun::logText() const
{
    // The log window is a separate widget reached through the Body; its text box holds the
    // messages logged while the Body was built.
    return m_body->logWindow()->findChild<QTextEdit *>(u"LogDisp"_s)->toPlainText();
}

void tst_UnattendedRun::keysSetThePolicy_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<double>("factor");
    // The message expected in the log for a refused value; empty when there must be none.
    QTest::addColumn<QString>("complaint");

    QTest::newRow("defaults: stop, no limit") << QByteArray() << false << 0.0 << QString();
    QTest::newRow("skip in any case")
        << QByteArray("ON_LINE_FAILURE SKIP\nLINE_TIMEOUT_FACTOR 2.5\n") << true << 2.5
        << QString();
    QTest::newRow("unknown policy stops")
        << QByteArray("ON_LINE_FAILURE maybe\n") << false << 0.0
        << u"ON_LINE_FAILURE must be \"stop\" or \"skip\", not \"maybe\""_s;
    QTest::newRow("negative factor means no limit")
        << QByteArray("LINE_TIMEOUT_FACTOR -1\n") << false << 0.0
        << u"LINE_TIMEOUT_FACTOR must be a number of 0 or more, not \"-1\""_s;
}

void tst_UnattendedRun::keysSetThePolicy()
{
    QFETCH(QByteArray, lines);
    QFETCH(bool, skip);
    QFETCH(double, factor);
    QFETCH(QString, complaint);
    makeBody(lines);
    auto *box = m_body->findChild<QCheckBox *>(u"SkipFailedLines"_s);
    QVERIFY(box);
    QCOMPARE(box->isChecked(), skip);
    Exec *exec = m_body->executor();
    QCOMPARE(exec->lineFailurePolicy(),
             skip ? Exec::LineFailurePolicy::SkipLine : Exec::LineFailurePolicy::StopRun);
    QCOMPARE(m_body->unattended()->lineTimeoutFactor(), factor);
    // Both complaints contain "must be", so its absence shows that neither key was refused.
    if (complaint.isEmpty())
        QVERIFY(!logText().contains(u"must be"_s));
    else
        QVERIFY2(logText().contains(complaint), qPrintable(logText()));

    // The box changes the policy at any time, and the model follows.
    box->click();
    // One click swaps the roles: a row that began with skipping must now stop the run, and the
    // other way round.
    QCOMPARE(exec->lineFailurePolicy(),
             skip ? Exec::LineFailurePolicy::StopRun : Exec::LineFailurePolicy::SkipLine);
    QCOMPARE(m_body->unattended()->options()->skipFailedLines(), !skip);
}

void tst_UnattendedRun::finishByField()
{
    makeBody(QByteArray());
    auto *field = m_body->findChild<QLineEdit *>(u"FinishBy"_s);
    QVERIFY(field);
    const RunOptions *options = m_body->unattended()->options();
    QVERIFY(!options->deadline().isValid());

    // A refused hour must show in three places: the valid flag, the missing deadline and the
    // field's style, which is emptied again by a good time.
    field->setText(u"25:00"_s);
    QVERIFY(!options->finishByValid());
    QVERIFY(!options->deadline().isValid());
    QVERIFY(!field->styleSheet().isEmpty());

    // Taken before the text is set, so it is no later than the moment the deadline is counted
    // from.
    const QDateTime before = QDateTime::currentDateTime();
    field->setText(u"06:30"_s);
    QVERIFY(options->finishByValid());
    QVERIFY(field->styleSheet().isEmpty());
    QCOMPARE(options->deadline().time(), QTime(6, 30));
    QVERIFY(options->deadline() > before);
    // The next 06:30 is at most a day away: 8.5 hours when typed at 22:00, a full day when typed
    // at exactly 06:30.
    QVERIFY(options->deadline() <= before.addDays(1));

    field->clear();
    QVERIFY(!options->deadline().isValid());
}

void tst_UnattendedRun::stopAfterLineNeedsARun()
{
    makeBody(QByteArray());
    auto *button = m_body->findChild<QPushButton *>(u"StopAfterLine"_s);
    QVERIFY(button);
    // Checked first, because a button that can't be checked would pass the isChecked() test below
    // without proving anything.
    QVERIFY(button->isCheckable());
    button->click();
    // With no run going on, the click must not stick, and no request may reach the executor.
    QVERIFY(!button->isChecked());
    QVERIFY(!m_body->executor()->stopAfterLineRequested());
}

QTEST_MAIN(tst_UnattendedRun)
#include "tst_unattendedrun.moc"
