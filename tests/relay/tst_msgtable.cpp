/*
 * Exercises a table that ties message ids to names and descriptions. Entries keep the order in
 * which they were added, and an entry whose id or name is already present is refused. The tests
 * look names up in both directions of success and failure, and build the blank-separated command
 * list from the names.
 */
#include "relay/amsg.h"
#include "relay/msgtable.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_MsgTable : public QObject
{
    Q_OBJECT

private slots:
    void duplicatesAreRefused_data();
    void duplicatesAreRefused();
    void lookups();
    void commandListSkipsPrefixedAndEmptyNames();
};

// Two entries with a gap between their ids, so that position 1 and id 3 cannot be confused.
static MsgTable sampleTable()
{
    MsgTable t;
    t.add(0, u"Hello"_s, u"Answer greeting message"_s);
    t.add(3, u"Connected"_s, QString());
    return t;
}

void tst_MsgTable::duplicatesAreRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<int>("expectedSize");

    // Size 2 means refused, 3 means added.
    QTest::newRow("taken id") << 3 << u"X"_s << 2;
    QTest::newRow("taken name") << 20 << u"Hello"_s << 2;
    QTest::newRow("taken id and name") << 0 << u"Hello"_s << 2;
    QTest::newRow("name differing in case is new") << 21 << u"hello"_s << 3;
    QTest::newRow("new id and name") << 18 << u"Y"_s << 3;
}

void tst_MsgTable::duplicatesAreRefused()
{
    QFETCH(int, id);
    QFETCH(QString, msg);
    QFETCH(int, expectedSize);

    MsgTable t = sampleTable();
    t.add(id, msg, u"new"_s);
    QCOMPARE(t.entries().size(), expectedSize);
    // A refused entry leaves the existing one untouched.
    QCOMPARE(t.descriptionOf(u"Hello"_s), u"Answer greeting message"_s);
    QCOMPARE(t.entries().at(1).id, 3);
    // An accepted entry goes to the end and can be found by name at once.
    if (expectedSize == 3) {
        QCOMPARE(t.entries().last().id, id);
        QCOMPARE(t.idOf(msg), id);
    }
}

void tst_MsgTable::lookups()
{
    const MsgTable t = sampleTable();
    QCOMPARE(t.idOf(u"Hello"_s), 0);
    QCOMPARE(t.idOf(u"Connected"_s), 3);
    QCOMPARE(t.idOf(u"hello"_s), int(MsgId::NotInTable));
    QCOMPARE(t.idOf(QString()), int(MsgId::NotInTable));
    QCOMPARE(t.descriptionOf(u"Hello"_s), u"Answer greeting message"_s);
    QCOMPARE(t.descriptionOf(u"Nope"_s), QString());
}

void tst_MsgTable::commandListSkipsPrefixedAndEmptyNames()
{
    MsgTable t;
    // An empty table gives an empty list.
    QCOMPARE(t.commandList(), QString());
    t.add(0, u"Hello"_s, QString());
    t.add(1, u"@Ans"_s, QString());
    t.add(2, QString(), QString());
    t.add(3, u"_Ev"_s, QString());
    t.add(4, u"Help"_s, QString());
    // Of the five entries two remain, joined by one blank with none left over for the skipped
    // names.
    QCOMPARE(t.commandList(), u"Hello Help"_s);
}

QTEST_GUILESS_MAIN(tst_MsgTable)
#include "tst_msgtable.moc"
