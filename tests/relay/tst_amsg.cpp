/*
 * Checks how a relay line is taken apart into an AMsg and how one is put together for the wire.
 * The parsing tests build an AMsg from a string and compare its public fields, while the composing
 * test compares exact bytes. Each slot ending in _data fills a table, and Qt Test runs the slot of
 * the same name once per row. The tests share no state, so a row can be added or run alone without
 * regard to the others.
 */
#include "relay/amsg.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_AMsg : public QObject
{
    Q_OBJECT

private slots:
    void defaultRecord();
    void parse_data();
    void parse();
    void nodeNames_data();
    void nodeNames();
    void composeLine_data();
    void composeLine();
};

void tst_AMsg::defaultRecord()
{
    const AMsg a;
    QVERIFY(!a.valid);
    QVERIFY(a.line.isEmpty() && a.fromTo.isEmpty() && a.body.isEmpty() && a.msg.isEmpty());
    QVERIFY(a.params.isEmpty());
    QCOMPARE(a.type, AMsgType::None);
    // The id is NotInTable here and after parsing too, as parse() expects it for every row:
    // constructing a record does not classify its command.
    QCOMPARE(a.id, int(MsgId::NotInTable));
}

void tst_AMsg::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("paramText");

    // The type column holds int, so the enumerators are converted here. A streamed value whose
    // type differs from its column's stops the test at run time.
    const int ans = int(AMsgType::Ans), event = int(AMsgType::Event), ask = int(AMsgType::Ask),
              none = int(AMsgType::None);

    // The leading underscore makes the line an event and is not part of msg.
    QTest::newRow("event without parameters")
        << u"Kandor>Belvin _EvStartMeas"_s << true << u"Kandor"_s << u"Belvin"_s << u"EvStartMeas"_s
        << event << QStringList() << QString();
    // The @ marks an answer and is cut from msg like the underscore. paramText is the raw rest of
    // the line, including the blank before the first parameter.
    QTest::newRow("answer with parameters")
        << u"System>Belvin @listnodes Kandor Belvin"_s << true << u"System"_s << u"Belvin"_s
        << u"listnodes"_s << ans << QStringList{u"Kandor"_s, u"Belvin"_s} << u" Kandor Belvin"_s;
    QTest::newRow("command with sub-nodes")
        << u"Kandor.remote>Belvin.x Hello"_s << true << u"Kandor.remote"_s << u"Belvin.x"_s
        << u"Hello"_s << ask << QStringList() << QString();
    QTest::newRow("quoted parameter keeps blanks")
        << u"a>b cmd \"p q\" r"_s << true << u"a"_s << u"b"_s << u"cmd"_s << ask
        << QStringList{u"p q"_s, u"r"_s} << u" \"p q\" r"_s;
    // The blank after x starts another parameter although nothing follows, so "cmd x " gives two
    // entries, x and an empty one.
    QTest::newRow("trailing blank gives an empty last parameter")
        << u"a>b cmd x "_s << true << u"a"_s << u"b"_s << u"cmd"_s << ask
        << QStringList{u"x"_s, QString()} << u" x "_s;
    // A tab or several blanks count as one separator for params, but paramText keeps them
    // unchanged.
    QTest::newRow("runs of white space separate")
        << u"a>b cmd\t x   y"_s << true << u"a"_s << u"b"_s << u"cmd"_s << ask
        << QStringList{u"x"_s, u"y"_s} << u"\t x   y"_s;
    QTest::newRow("header and one blank is an empty command")
        << u"a>b "_s << true << u"a"_s << u"b"_s << QString() << ask << QStringList() << QString();
    QTest::newRow("CR LF at the end is dropped")
        << u"Kandor>Belvin _EvEndMeas 1\r\n"_s << true << u"Kandor"_s << u"Belvin"_s
        << u"EvEndMeas"_s << event << QStringList{u"1"_s} << u" 1"_s;
    // A CR is removed without leaving a blank, so "cm\rd" joins to "cmd". Composing differs: there
    // it becomes a blank.
    QTest::newRow("CR inside the line is dropped")
        << u"a>b cm\rd x"_s << true << u"a"_s << u"b"_s << u"cmd"_s << ask << QStringList{u"x"_s}
        << u" x"_s;
    QTest::newRow("only the first > splits") << u"a>b>c x"_s << true << u"a"_s << u"b>c"_s << u"x"_s
                                             << ask << QStringList() << QString();
    QTest::newRow("empty sender") << u">b x"_s << true << QString() << u"b"_s << u"x"_s << ask
                                  << QStringList() << QString();
    QTest::newRow("lone prefix is an empty answer name")
        << u"a>b @"_s << true << u"a"_s << u"b"_s << QString() << ans << QStringList() << QString();
    // The > alone is not enough. Without a blank after the receiver the line is invalid, and even
    // the names that could be read stay empty.
    QTest::newRow("header without body is invalid")
        << u"a>b"_s << false << QString() << QString() << QString() << none << QStringList()
        << QString();
    QTest::newRow("no > is invalid") << u"ab cmd"_s << false << QString() << QString() << QString()
                                     << none << QStringList() << QString();
    QTest::newRow("empty line is invalid") << QString() << false << QString() << QString()
                                           << QString() << none << QStringList() << QString();
    QTest::newRow("blank line is invalid") << u"   \r\n"_s << false << QString() << QString()
                                           << QString() << none << QStringList() << QString();
    // An open quote takes the text up to the end of the line as its parameter and is itself
    // dropped from params, though not from paramText.
    QTest::newRow("unterminated quote does not crash")
        << u"a>b cmd \"open"_s << true << u"a"_s << u"b"_s << u"cmd"_s << ask
        << QStringList{u"open"_s} << u" \"open"_s;
}

void tst_AMsg::parse()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, msg);
    QFETCH(int, type);
    QFETCH(QStringList, params);
    QFETCH(QString, paramText);

    const AMsg a(line);
    QCOMPARE(a.valid, valid);
    // The stored line loses CR and LF wherever they stand, but nothing else: "   \r\n" must be
    // kept as three blanks, not trimmed to an empty string.
    QString stripped = line;
    stripped.remove(u'\n').remove(u'\r');
    QCOMPARE(a.line, stripped);
    QCOMPARE(a.from, from);
    QCOMPARE(a.to, to);
    QCOMPARE(a.msg, msg);
    QCOMPARE(int(a.type), type);
    QCOMPARE(a.params, params);
    // value(0) yields an empty string for an empty list, so firstParam must be empty when there
    // are no parameters.
    QCOMPARE(a.firstParam, params.value(0));
    QCOMPARE(a.paramText, paramText);
    QCOMPARE(a.id, int(MsgId::NotInTable));
    // The body keeps the blank that separates it from the receiver, so even "a>b " has a non-empty
    // body.
    if (valid)
        QVERIFY(a.body.startsWith(u' '));
}

void tst_AMsg::nodeNames_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fromParts"); // node, sub, joined
    QTest::addColumn<QStringList>("toParts");

    QTest::newRow("plain names") << u"Kandor>Belvin x"_s
                                 << QStringList{u"Kandor"_s, QString(), u"Kandor"_s}
                                 << QStringList{u"Belvin"_s, QString(), u"Belvin"_s};
    QTest::newRow("sub-nodes on both sides")
        << u"Kandor.remote>Belvin.x Hello"_s
        << QStringList{u"Kandor"_s, u"remote"_s, u"Kandor.remote"_s}
        << QStringList{u"Belvin"_s, u"x"_s, u"Belvin.x"_s};
    // Everything after the first dot belongs to the sub-node: "a.b.c" gives a and "b.c".
    QTest::newRow("only the first dot splits")
        << u"a.b.c>d x"_s << QStringList{u"a"_s, u"b.c"_s, u"a.b.c"_s}
        << QStringList{u"d"_s, QString(), u"d"_s};
    // An empty sub-node adds no dot when the name is joined, so "a." and "a" end up with the same
    // fromName.
    QTest::newRow("trailing dot is lost in the joined name")
        << u"a.>b x"_s << QStringList{u"a"_s, QString(), u"a"_s}
        << QStringList{u"b"_s, QString(), u"b"_s};
}

void tst_AMsg::nodeNames()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fromParts);
    QFETCH(QStringList, toParts);

    const AMsg a(line);
    // The extra parentheses keep the preprocessor from taking the commas in the braces as
    // separators of macro arguments.
    QCOMPARE((QStringList{a.fromNode, a.fromCh, a.fromName}), fromParts);
    QCOMPARE((QStringList{a.toNode, a.toCh, a.toName}), toParts);
}

void tst_AMsg::composeLine_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("command") << u"Belvin"_s << u"SelectAtom 29"_s
                             << QByteArray("Belvin>Kandor SelectAtom 29\n");
    // CR and LF are replaced one by one, so "\r\n" leaves two blanks and the lone "\n" one.
    QTest::newRow("CR and LF become blanks, one line only")
        << u"Belvin"_s << u"SetComment a\r\nb\nc"_s
        << QByteArray("Belvin>Kandor SetComment a  b c\n");
    // A break left in a name would end the line early and make the receiver see two lines.
    QTest::newRow("line break in a name is a blank too")
        << u"Bel\nvin"_s << u"x"_s << QByteArray("Bel vin>Kandor x\n");
    // U+00E9 fits Latin-1 and goes out as the single byte E9; U+65E5 does not and becomes a
    // question mark.
    QTest::newRow("Latin-1 kept, the rest becomes ?")
        << u"Belvin"_s << u"SetComment \u00e9\u65e5"_s
        << QByteArray("Belvin>Kandor SetComment \xe9?\n");
}

void tst_AMsg::composeLine()
{
    QFETCH(QString, from);
    QFETCH(QString, body);
    QFETCH(QByteArray, wire);

    // The :: is needed because the test slot of the same name hides the free function inside this
    // class.
    QCOMPARE(::composeLine(from, u"Kandor"_s, body), wire);
    const QString text = composeText(from, u"Kandor"_s, body);
    QVERIFY(!text.contains(u'\n') && !text.contains(u'\r'));
    // The text has no line end of its own; encodeLine adds the newline. Composing in two steps
    // must give the same bytes as composeLine does in one.
    QCOMPARE(encodeLine(text), wire);
}

// No widgets are used, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(tst_AMsg)
#include "tst_amsg.moc"
