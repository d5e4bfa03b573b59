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

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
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

QString contents(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return u"<missing>"_s;
    return QString::fromUtf8(f.readAll());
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

private:
    Body *makeBody();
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
    m_sch = m_dir->filePath(u"schedules"_s);
    QFile cfg(m_dir->filePath(u"body.cfg"_s));
    QVERIFY(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    cfg.write(u"CONNECT_TO_ORVEL 0\nCSV_FILE_LOCATION \"%1\"\nRUN_JOURNAL_DIR \"%2\"\n"_s
                  .arg(m_sch, m_dir->path())
                  .toUtf8());
    cfg.close();
    config.clear();
    QVERIFY(config.readFile(TOLVANE_SOURCE_DIR "/config.cfg"));
    QVERIFY(config.readFile(cfg.fileName()));
    buildOptionTables(config);
}

void tst_Autosave::cleanup()
{
    m_body.reset();
    m_dir.reset();
}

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
    QTRY_COMPARE_WITH_TIMEOUT(contents(autosavePath()), csvText(body->schedule()), 10000);
    QCOMPARE(body->schedule().size(), 2);

    ScheduleEdit *first = body->schedule().first();
    if (edit == u"new") {
        body->newAtTop();
    } else if (edit == u"type") {
        auto *sample = first->findChild<QLineEdit *>(u"SampleId"_s);
        sample->setFocus();
        QTest::keyClicks(sample, u"-b"_s);
        QCOMPARE(sample->text(), u"S001-b"_s);
    } else {
        QMetaObject::invokeMethod(first, "cut");
        QCOMPARE(body->schedule().size(), 1);
    }
    const QString expected = csvText(body->schedule());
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
    QVERIFY(contents(autosavePath()).startsWith(u"5,A1,"_s));
}

void tst_Autosave::neverWhileNothingChanged()
{
    Body *body = makeBody();
    RunAssistant *assistant = body->runAssistant();
    assistant->settle();
    QVERIFY(!QFile::exists(autosavePath()));

    body->newAtBottom();
    assistant->settle();
    QVERIFY(QFile::exists(autosavePath()));

    // Focus moves and clicks that change nothing write nothing.
    QVERIFY(QFile::remove(autosavePath()));
    auto *sample = body->schedule().first()->findChild<QLineEdit *>(u"SampleId"_s);
    sample->setFocus();
    QTest::mouseClick(sample, Qt::LeftButton);
    body->schedule().first()->findChild<QLineEdit *>(u"HolderNo"_s)->setFocus();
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
    const QString log = logText();
    QVERIFY2(log.contains(u"The last autosave of a schedule was written at "_s), qPrintable(log));
    QVERIFY2(log.contains(previous), qPrintable(log));
    QVERIFY(log.contains(u"press \"Load\" and choose that file"_s));
    QCOMPARE(contents(previous), u"9,lost sample\n"_s);

    // This session's autosave never overwrites the one it reported.
    body->newAtBottom();
    body->runAssistant()->settle();
    QCOMPARE(contents(autosavePath()), csvText(body->schedule()));
    QCOMPARE(contents(previous), u"9,lost sample\n"_s);
}

void tst_Autosave::failingFolderIsReportedOnce()
{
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
    QVERIFY(!autosave.save(u"2,b\n"_s));
    QCOMPARE(contents(autosave.filePath()), u"2,b\n"_s);
}

QTEST_MAIN(tst_Autosave)
#include "tst_autosave.moc"
