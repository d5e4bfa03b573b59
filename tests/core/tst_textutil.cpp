/*
 * Checks the text helpers for schedule-like lines, CSV fields, padding and file suffixes, mostly
 * through tables in which each row gives an input and the exact result. The tokenisers share one
 * shape: they return the rest of the line and put the item into an out-parameter, so a caller
 * loops by feeding the rest back in. The tables pin single steps of that loop, while other tests
 * walk whole lines, write and reread CSV fields, and run the loops over junk. The debug category
 * of the helpers must be on for the rows that expect a message.
 */
#include "core/textutil.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstTextUtil : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nextItem_data();
    void nextItem();
    void nextItemWalksALine();
    void splitComment_data();
    void splitComment();
    void isBlankLine_data();
    void isBlankLine();
    void readCsvItem_data();
    void readCsvItem();
    void quoteCsvItem_data();
    void quoteCsvItem();
    void csvRoundTrip_data();
    void csvRoundTrip();
    void padLeft_data();
    void padLeft();
    void replaceSuffix_data();
    void replaceSuffix();
    void garbageNeverHangs();
};

// Qt Test runs this once before the other slots. It matters for nextItem(), where a message
// announced with ignoreMessage() but never printed makes the test fail.
void TstTextUtil::initTestCase()
{
    // CTest turns debug output off; the tokeniser's diagnostics are part of what is checked.
    const_cast<QLoggingCategory &>(lcTextUtil()).setEnabled(QtDebugMsg, true);
}

// The message a row of nextItem_data() expects. The rows cast it to int because the column is
// declared as int.
enum Diag { NoDiag, NotEnded, EndedByQuote };

void TstTextUtil::nextItem_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<int>("diag");

    QTest::newRow("empty line") << u""_s << u""_s << u""_s << int(NoDiag);
    QTest::newRow("only blanks") << u"   "_s << u""_s << u""_s << int(NoDiag);
    // The two blanks before KEY are dropped, but the two after it stay in the rest. The next call
    // skips them as its own leading blanks.
    QTest::newRow("leading blanks skipped, rest untrimmed")
        << u"  KEY  value"_s << u"KEY"_s << u"  value"_s << int(NoDiag);
    QTest::newRow("tab separates") << u"KEY\tv"_s << u"KEY"_s << u"\tv"_s << int(NoDiag);
    QTest::newRow("unicode blank separates")
        << u"a\u00a0b"_s << u"a"_s << u"\u00a0b"_s << int(NoDiag);
    QTest::newRow("quoted item keeps blanks")
        << u"\"a b\" c"_s << u"a b"_s << u" c"_s << int(NoDiag);
    QTest::newRow("quoted item keeps commas and #")
        << u"\"x,#y\""_s << u"x,#y"_s << u""_s << int(NoDiag);
    QTest::newRow("empty quotes") << u"\"\""_s << u""_s << u""_s << int(NoDiag);
    QTest::newRow("quote not closed") << u"\"abc"_s << u"abc"_s << u""_s << int(NotEnded);
    QTest::newRow("lone quote") << u"\""_s << u""_s << u""_s << int(NotEnded);
    // A quote opens an item only as its first character. Here it is the last character of a plain
    // item, so it stays in the text and only causes a message.
    QTest::newRow("quote only at the end")
        << u"abc\""_s << u"abc\""_s << u""_s << int(EndedByQuote);
    QTest::newRow("quote at the end of a middle item")
        << u"ab\" cd"_s << u"ab\""_s << u" cd"_s << int(EndedByQuote);
    // The closing quote ends the item even with no blank behind it, so the rest starts directly
    // with cd and the text is not lost.
    QTest::newRow("text glued to a closing quote is the next item")
        << u"\"ab\"cd"_s << u"ab"_s << u"cd"_s << int(NoDiag);
    QTest::newRow("single item between blanks") << u" x "_s << u"x"_s << u" "_s << int(NoDiag);
}

void TstTextUtil::nextItem()
{
    QFETCH(QString, line);
    QFETCH(QString, item);
    QFETCH(QString, rest);
    QFETCH(int, diag);

    // The expected message has to be announced before the call that prints it. It carries the
    // whole input line, and the text must match exactly.
    if (diag == NotEnded) {
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(
                u"In a line [%1] item is started from quote but not ended by quote"_s.arg(line)));
    } else if (diag == EndedByQuote) {
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(
                u"In a line [%1] item is started from not quote but ended by quote"_s.arg(line)));
    }
    // Starting from a value that no row expects proves that the out-parameter is overwritten, also
    // when the item is empty.
    QString got = u"stale"_s;
    QCOMPARE(::nextItem(line, got), rest);
    QCOMPARE(got, item);
}

void TstTextUtil::nextItemWalksALine()
{
    // How every line reader uses it: feed the rest back until it is empty.
    QString rest = u"Crystal  \"Si 111\" 3.1356\t2000 "_s;
    QStringList items;
    QString item;
    while (!rest.isEmpty()) {
        rest = ::nextItem(rest, item);
        items << item;
    }
    // The fifth item comes from the trailing blank: after 2000 the rest is one blank, which is not
    // empty, so the loop runs once more and gets an empty item. Line readers that loop like this
    // must expect it.
    QCOMPARE(items, (QStringList{u"Crystal"_s, u"Si 111"_s, u"3.1356"_s, u"2000"_s, u""_s}));
}

void TstTextUtil::splitComment_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("comment"); // "<unchanged>" when the out-parameter must stay put

    QTest::newRow("comment after text keeps trailing blank")
        << u"A 1 # note"_s << u"A 1 "_s << u" note"_s;
    QTest::newRow("# inside double quotes") << u"A \"x#y\" # c"_s << u"A \"x#y\" "_s << u" c"_s;
    QTest::newRow("# inside single quotes") << u"A 'x#y' #c"_s << u"A 'x#y' "_s << u"c"_s;
    // The kind of quote is not remembered: the apostrophe ends what the double quote began, so the
    // # after it counts as a comment again.
    QTest::newRow("mixed quotes close each other") << u"A \"x' # c"_s << u"A \"x' "_s << u" c"_s;
    // The apostrophe opens a quoted stretch that lasts to the end of the line. The # lies inside
    // it, so the line comes back whole and no comment is reported.
    QTest::newRow("apostrophe never closed") << u"it's # c"_s << u"it's # c"_s << u"<unchanged>"_s;
    QTest::newRow("no comment") << u"A B"_s << u"A B"_s << u"<unchanged>"_s;
    // Only the first # splits; the second one belongs to the comment.
    QTest::newRow("only a comment") << u"#x#y"_s << u""_s << u"x#y"_s;
}

void TstTextUtil::splitComment()
{
    QFETCH(QString, line);
    QFETCH(QString, text);
    QFETCH(QString, comment);

    // A marker instead of an empty string tells a comment that was never set from one that was set
    // to nothing.
    QString got = u"<unchanged>"_s;
    QCOMPARE(::splitComment(line, got), text);
    QCOMPARE(got, comment);
    // stripComment() has to agree with splitComment() on every row, whether or not there is a
    // comment.
    QCOMPARE(::stripComment(line), text);
}

void TstTextUtil::isBlankLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("blank");

    QTest::newRow("empty") << u""_s << true;
    QTest::newRow("blanks") << u"   "_s << true;
    QTest::newRow("tabs and blanks") << u" \t "_s << true;
    QTest::newRow("only a comment") << u"  # text"_s << true;
    QTest::newRow("text before comment") << u"x # text"_s << false;
    QTest::newRow("quoted # is not a comment") << u"\"#\""_s << false;
}

void TstTextUtil::isBlankLine()
{
    QFETCH(QString, line);
    QFETCH(bool, blank);
    QCOMPARE(::isBlankLine(line), blank);
}

void TstTextUtil::readCsvItem_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("rest");

    QTest::newRow("empty line") << u""_s << u""_s << u""_s;
    QTest::newRow("empty first field") << u",b"_s << u""_s << u"b"_s;
    QTest::newRow("plain field") << u"a,b"_s << u"a"_s << u"b"_s;
    QTest::newRow("blanks never trimmed") << u" a ,b"_s << u" a "_s << u"b"_s;
    QTest::newRow("last field") << u"a"_s << u"a"_s << u""_s;
    // The rest is empty here just as in the row before, so a caller that stops on an empty rest
    // doesn't see the empty field behind a trailing comma.
    QTest::newRow("trailing comma leaves empty rest") << u"a,"_s << u"a"_s << u""_s;
    QTest::newRow("quoted comma") << u"\"a,b\",c"_s << u"a,b"_s << u"c"_s;
    QTest::newRow("doubled quote") << u"\"a\"\"b\",c"_s << u"a\"b"_s << u"c"_s;
    // After the closing quote everything up to the next comma is skipped, so the x is gone and the
    // rest starts at c. The tokeniser in nextItem() differs: there such text becomes the next
    // item.
    QTest::newRow("junk after closing quote dropped") << u"\"a\"x,c"_s << u"a"_s << u"c"_s;
    QTest::newRow("junk after closing quote, no comma") << u"\"a\"x"_s << u"a"_s << u""_s;
    QTest::newRow("quote never closed") << u"\"abc"_s << u"abc"_s << u""_s;
    QTest::newRow("quoted last field") << u"\"a\""_s << u"a"_s << u""_s;
    QTest::newRow("lone quote") << u"\""_s << u""_s << u""_s;
    // As in nextItem(), a quote has a meaning only at the start of the field.
    QTest::newRow("quote inside plain field is literal") << u"a\"b,c"_s << u"a\"b"_s << u"c"_s;
}

void TstTextUtil::readCsvItem()
{
    QFETCH(QString, line);
    QFETCH(QString, item);
    QFETCH(QString, rest);

    QString got = u"stale"_s;
    QCOMPARE(::readCsvItem(line, got), rest);
    QCOMPARE(got, item);
}

void TstTextUtil::quoteCsvItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("quote doubled and wrapped") << u"a\"b"_s << u"\"a\"\"b\""_s;
    QTest::newRow("comma wrapped") << u"a,b"_s << u"\"a,b\""_s;
    // Blanks need no quotes because readCsvItem() never trims.
    QTest::newRow("blanks not quoted") << u" a "_s << u" a "_s;
    QTest::newRow("empty stays empty") << u""_s << u""_s;
    QTest::newRow("plain text unchanged") << u"Cu-0001.dat"_s << u"Cu-0001.dat"_s;
}

void TstTextUtil::quoteCsvItem()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(::quoteCsvItem(text), written);
}

void TstTextUtil::csvRoundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << u""_s;
    QTest::newRow("plain") << u"S001"_s;
    QTest::newRow("blanks") << u"  two  blanks  "_s;
    QTest::newRow("comma") << u"a,b"_s;
    QTest::newRow("only a comma") << u","_s;
    QTest::newRow("quote in the middle") << u"a\"b"_s;
    QTest::newRow("only a quote") << u"\""_s;
    // Three quotes are doubled to six and wrapped in two more, so the written field is eight
    // quotes long. Reading must bring back exactly three.
    QTest::newRow("only quotes") << u"\"\"\""_s;
    QTest::newRow("leading quote") << u"\"abc"_s;
    QTest::newRow("quoted and comma") << u"\"a\",\"b\""_s;
    // Written as "x"","; a reader that took the first of the doubled quotes for the closing one
    // would cut the field after x.
    QTest::newRow("quote then comma at end") << u"x\","_s;
    QTest::newRow("non-ASCII") << u"Fe\u2082O\u2083, 50 \u00b5m"_s;
}

void TstTextUtil::csvRoundTrip()
{
    QFETCH(QString, text);
    // The field is read twice, first as the end of a line, where nothing may be left over, then
    // with another field behind it.
    const QString line = ::quoteCsvItem(text);
    QString item;
    QCOMPARE(::readCsvItem(line, item), QString());
    QCOMPARE(item, text);

    // Inside a record the next field must survive as well.
    const QString rest = ::readCsvItem(line + u",next"_s, item);
    QCOMPARE(item, text);
    QCOMPARE(rest, u"next"_s);
}

void TstTextUtil::padLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("padded");

    QTest::newRow("counter padded") << u"7"_s << 5 << u"00007"_s;
    QTest::newRow("exact width unchanged") << u"12345"_s << 5 << u"12345"_s;
    QTest::newRow("longer never cut") << u"123456"_s << 5 << u"123456"_s;
    QTest::newRow("empty text") << u""_s << 3 << u"000"_s;
    // A width below the length of the text, even a negative one, leaves the text as it is.
    QTest::newRow("negative width") << u"7"_s << -1 << u"7"_s;
}

void TstTextUtil::padLeft()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, padded);
    QCOMPARE(::padLeft(text, width, u'0'), padded);
}

void TstTextUtil::replaceSuffix_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("keepOwn");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QString>("result");

    // The expected path is built from the current folder at run time, so the row holds wherever
    // the test is started.
    const QString cwd = QDir::currentPath();
    QTest::newRow("relative name gets suffix in cwd")
        << u"MyBlock"_s << true << true << QDir(cwd).absoluteFilePath(u"MyBlock.prm"_s);
    QTest::newRow("own suffix kept") << u"/d/a.txt"_s << true << true << u"/d/a.txt"_s;
    QTest::newRow("own suffix replaced") << u"/d/a.txt"_s << false << true << u"/d/a.prm"_s;
    // A dot with nothing behind it does not count as an own suffix, so prm is added even though
    // keepOwn is true, and without a second dot.
    QTest::newRow("empty suffix after dot") << u"/d/a."_s << true << true << u"/d/a.prm"_s;
    QTest::newRow("only the last suffix counts") << u"/d/a.b.c"_s << true << true << u"/d/a.b.c"_s;
    QTest::newRow("last suffix replaced") << u"/d/a.b.c"_s << false << true << u"/d/a.b.prm"_s;
    // With absolute off, the folder part is dropped altogether instead of being made relative.
    QTest::newRow("name only") << u"/d/sub/a"_s << true << false << u"a.prm"_s;
}

void TstTextUtil::replaceSuffix()
{
    QFETCH(QString, fileName);
    QFETCH(bool, keepOwn);
    QFETCH(bool, absolute);
    QFETCH(QString, result);
    QCOMPARE(::replaceSuffix(fileName, u"prm"_s, keepOwn, absolute), result);
}

void TstTextUtil::garbageNeverHangs()
{
    // Binary junk, lone surrogates and a very long line: every helper returns, and the
    // tokeniser consumes the line.
    QString junk;
    // The largest product is 4095 * 7919 = 32428305, which fits an int. The remainder runs from 0
    // to 65534 at most, and as 7919 shares no factor with 65535, the 4096 characters all differ.
    for (int i = 0; i < 4096; ++i)
        junk += QChar(char16_t((i * 7919) % 0xffff));
    junk += QString(20000, u'"') + QString(20000, u' ') + u"\"x"_s + QString(20000, u'x');

    auto &cat = const_cast<QLoggingCategory &>(lcTextUtil());
    cat.setEnabled(QtDebugMsg, false); // each malformed item would print the whole line
    QString item;
    QString rest = junk;
    // A helper that stopped consuming its input would loop forever; the guard turns that into a
    // failed check. The junk has about 64000 characters, so even one character per call ends far
    // below the limit.
    int guard = 0;
    while (!rest.isEmpty() && guard++ < 1000000)
        rest = ::nextItem(rest, item);
    QVERIFY(rest.isEmpty());

    // These two calls only have to return; their results are not looked at.
    QString comment;
    ::splitComment(junk, comment);
    ::isBlankLine(junk);
    rest = junk;
    guard = 0;
    while (!rest.isEmpty() && guard++ < 1000000)
        rest = ::readCsvItem(rest, item);
    QVERIFY(rest.isEmpty());

    // The view overload walks the same items.
    QStringView view(junk);
    QString viewItem;
    rest = junk;
    guard = 0;
    while (!view.isEmpty() && guard++ < 1000000) {
        view = ::nextItem(view, viewItem);
        rest = ::nextItem(rest, item);
        // Stopping at the first difference leaves the two differing items in place for the
        // comparison below, which then prints them.
        if (viewItem != item)
            break;
    }
    QCOMPARE(viewItem, item);
    QVERIFY(view.isEmpty() && rest.isEmpty());
    cat.setEnabled(QtDebugMsg, true);
}

QTEST_GUILESS_MAIN(TstTextUtil)
#include "tst_textutil.moc"
