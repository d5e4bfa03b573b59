/*
 * Reads the two example schedules through Csv::readCsv into ScheduleLine objects, checks each line
 * and compares two columns of its text form with expected lists. The global config and the option
 * tables have to be filled before that, which initTestCase does. A separate test reads the
 * template as plain text and holds its header comment against Csv::fieldNames().
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "schedule/csv.h"
#include "schedule/scheduleline.h"

#include "testfixtures.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace testsupport;

// The schedule files shipped for users to start from load as the comments in them say, with the
// example configuration.
class tst_Examples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void examplesLoadWithoutErrors_data();
    void examplesLoadWithoutErrors();
    void templateHeaderNamesTheFields();
};

void tst_Examples::initTestCase()
{
    QVERIFY(loadElementTable());
    // buildOptionTables works from what config holds at the call, so the file is read first.
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    buildOptionTables(config);
}

void tst_Examples::examplesLoadWithoutErrors_data()
{
    QTest::addColumn<QString>("file");
    // Both lists have one entry per schedule line, in file order, so they also fix the number of
    // lines.
    QTest::addColumn<QStringList>("scanTypes");
    QTest::addColumn<QStringList>("blockSources");

    QTest::newRow("template: one line of each kind")
        << u"schedule-template.csv"_s << QStringList{u"Quick"_s, u"Step"_s, u"Step"_s, u"Step"_s}
        << QStringList{u"standard"_s, u"standard"_s, u"user"_s, u"file"_s};
    QTest::newRow("sample schedule of the rehearsal")
        << u"sample-schedule.csv"_s
        << QStringList{u"Quick"_s, u"Step"_s, u"Step"_s, u"Quick"_s, u"Step"_s}
        << QStringList{u"standard"_s, u"standard"_s, u"user"_s, u"standard"_s, u"standard"_s};
}

void tst_Examples::examplesLoadWithoutErrors()
{
    QFETCH(QString, file);
    QFETCH(QStringList, scanTypes);
    QFETCH(QStringList, blockSources);

    Csv csv;
    QList<ScheduleLine *> lines;
    QVERIFY(csv.readCsv(QStringLiteral(TOLVANE_SOURCE_DIR "/examples/") + file, lines));
    // QVERIFY2 and QCOMPARE return from the function on failure; the guard deletes the lines then
    // too.
    const auto cleanup = qScopeGuard([&] { qDeleteAll(lines); });
    QStringList types;
    QStringList sources;
    for (ScheduleLine *line : std::as_const(lines)) {
        line->checkValues();
        QVERIFY2(!line->hasErrors(), qPrintable(line->errorMessages().join(u'\n')));
        const QStringList fields = line->toStringList();
        types << fields.value(10);
        sources << fields.value(12);
    }
    QCOMPARE(types, scanTypes);
    QCOMPARE(sources, blockSources);
}

// The comment above the records uses the names a spreadsheet header row may carry.
void tst_Examples::templateHeaderNamesTheFields()
{
    QFile file(QStringLiteral(TOLVANE_SOURCE_DIR "/examples/schedule-template.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString header;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        if (line.startsWith(u"# holder number,"_s)) {
            // Drops the leading "# " and the line end that readLine() keeps.
            header = line.mid(2).trimmed();
            break;
        }
    }
    QVERIFY2(!header.isEmpty(), "no field-name comment");
    const QStringList names = Csv::fieldNames();
    // Further columns after the known names are allowed.
    QCOMPARE(header.split(u',').mid(0, names.size()), names);
}

QTEST_GUILESS_MAIN(tst_Examples)
#include "tst_examples.moc"
