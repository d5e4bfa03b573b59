/*
 * Runs CsvRecords over chosen and random input: decode() from bytes to text, split() from text to
 * records, readIntegral() from one field to an int. Each slot ending in _data fills a table whose
 * rows Qt Test passes one by one to the slot without that ending, so a column and its QFETCH must
 * agree in name and type. Blank and unclosed records are compared beside the good ones, which pins
 * what split() leaves out as well as what it returns. Line numbers count from 1.
 */
#include "core/csvrecords.h"

#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Fields = QList<QStringList>;

// Reduces the records to their fields, so that one QCOMPARE checks number, order and content at
// once.
Fields fieldsOf(const CsvRecords::Split &split)
{
    Fields out;
    for (const CsvRecords::Record &r : split.records)
        out << r.fields;
    return out;
}

// Gives the line on which each record starts, in the same order as fieldsOf().
QList<int> linesOf(const CsvRecords::Split &split)
{
    QList<int> out;
    for (const CsvRecords::Record &r : split.records)
        out << r.line;
    return out;
}

} // namespace

class TstCsvRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
    void foreignSeparator_data();
    void foreignSeparator();
    void readIntegral_data();
    void readIntegral();
    void decode_data();
    void decode();
    void garbageEnds();
};

void TstCsvRecords::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Fields>("records");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<int>("blank");
    QTest::addColumn<QList<int>>("unclosed");

    // Empty fields at the end are cut, a quoted empty one too: the third row leaves the single
    // field 3.
    QTest::newRow("padded rows are the unpadded ones")
        << u"1,a,,\n2,b,,,,,,\n3,\"\",\n"_s << Fields{{u"1"_s, u"a"_s}, {u"2"_s, u"b"_s}, {u"3"_s}}
        << QList<int>{1, 2, 3} << 0 << QList<int>{};
    // Only the tail is cut. The gap between 1 and b must stay, or b would move to another column.
    QTest::newRow("an empty field inside stays")
        << u"1,,b,,\n"_s << Fields{{u"1"_s, QString(), u"b"_s}} << QList<int>{1} << 0
        << QList<int>{};
    // The # is looked for after the quotes are taken off, and comment records do not add to the
    // blank count.
    QTest::newRow("quoted comment is a comment")
        << u"\"# holder\",\"sample\"\n#x,y\n\"#3\",z\n4\n"_s << Fields{{u"4"_s}} << QList<int>{4}
        << 0 << QList<int>{};
    QTest::newRow("a hash later in the field is data")
        << u"\" #3\",z\n"_s << Fields{{u" #3"_s, u"z"_s}} << QList<int>{1} << 0 << QList<int>{};
    QTest::newRow("empty rows and blank lines are counted, empty lines not")
        << u"1\n,,,,\n\n   \n\" \", ,\n2\n"_s << Fields{{u"1"_s}, {u"2"_s}} << QList<int>{1, 6} << 3
        << QList<int>{};
    QTest::newRow("quoted line breaks become blanks")
        << u"1,\"Cu foil\n5 um\",x\n2,\"a\r\nb\rc\"\n3\n"_s
        << Fields{{u"1"_s, u"Cu foil 5 um"_s, u"x"_s}, {u"2"_s, u"a b c"_s}, {u"3"_s}}
        << QList<int>{1, 3, 6} << 0 << QList<int>{};
    QTest::newRow("CR line ends") << u"1,a\r2,b\r\r3\r"_s
                                  << Fields{{u"1"_s, u"a"_s}, {u"2"_s, u"b"_s}, {u"3"_s}}
                                  << QList<int>{1, 2, 4} << 0 << QList<int>{};
    QTest::newRow("CRLF line ends")
        << u"1,a\r\n2,b\r\n"_s << Fields{{u"1"_s, u"a"_s}, {u"2"_s, u"b"_s}} << QList<int>{1, 2}
        << 0 << QList<int>{};
    QTest::newRow("no line end at the end")
        << u"1,\"x\"\"y\""_s << Fields{{u"1"_s, u"x\"y"_s}} << QList<int>{1} << 0 << QList<int>{};
    QTest::newRow("unclosed quote refuses its record only")
        << u"1,a\n2,\"never closed\n3,b\n4,c\n"_s
        << Fields{{u"1"_s, u"a"_s}, {u"3"_s, u"b"_s}, {u"4"_s, u"c"_s}} << QList<int>{1, 3, 4} << 0
        << QList<int>{2};
    QTest::newRow("unclosed quote after a closed multi-line one")
        << u"1,\"x\ny\",\"open\n5,e\n"_s << Fields{{u"5"_s, u"e"_s}} << QList<int>{3} << 0
        << QList<int>{2};
    QTest::newRow("text after a closing quote is dropped")
        << u"\"a\"bc,d\n"_s << Fields{{u"a"_s, u"d"_s}} << QList<int>{1} << 0 << QList<int>{};
    QTest::newRow("a quote inside an unquoted field is text")
        << u"say \"hi\",x\n"_s << Fields{{u"say \"hi\""_s, u"x"_s}} << QList<int>{1} << 0
        << QList<int>{};
    QTest::newRow("commas in a comma file with some semicolons")
        << u"1,a;b,c\n2,x\n"_s << Fields{{u"1"_s, u"a;b"_s, u"c"_s}, {u"2"_s, u"x"_s}}
        << QList<int>{1, 2} << 0 << QList<int>{};
}

void TstCsvRecords::split()
{
    QFETCH(QString, text);
    QFETCH(Fields, records);
    QFETCH(QList<int>, lines);
    QFETCH(int, blank);
    QFETCH(QList<int>, unclosed);

    const CsvRecords::Split s = CsvRecords::split(text);
    // Checked first: a foreign separator leaves the records empty, and the comparisons below would
    // then hide the cause.
    QVERIFY(s.foreignSeparator.isNull());
    QCOMPARE(fieldsOf(s), records);
    QCOMPARE(linesOf(s), lines);
    QCOMPARE(s.blankRecords, blank);
    QCOMPARE(s.unclosedQuotes, unclosed);
}

// An empty separator column stands for none found. recordFields goes to split() as the number of
// fields in a whole record.
void TstCsvRecords::foreignSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("recordFields");

    QTest::newRow("semicolons") << u"# a;b\n1;S;c;;\n;;;\n"_s << u";"_s << 0;
    QTest::newRow("semicolons with commas in free text")
        << u"1;Cu-exchanged zeolite, fluorescence;1,2,1;x;y;;\n2;a;b\n"_s << u";"_s << 0;
    QTest::newRow("semicolons with a quoted comma") << u"1;\"a, b\";c\n"_s << u";"_s << 0;
    QTest::newRow("tabs") << u"1\tS\tc\n2\tT\t\"x;y\"\n"_s << u"\t"_s << 0;
    // Three semicolons to one comma in the first record do not decide it, as the second has a
    // comma alone.
    QTest::newRow("commas") << u"1,S;x;y;z\n2,a\n"_s << QString() << 0;
    QTest::newRow("one field per record") << u"1\n2\n"_s << QString() << 0;
    QTest::newRow("a comma record among semicolon ones") << u"1;a;b\n2,c\n"_s << QString() << 0;
    // A text of many semicolons in a record of four fields, as its writer saves it.
    const QString semicolonText = u";4;;;;;2;;;;;;;;;;;;;;;;;,S,,x\n"_s;
    // Cut at its commas the line gives four fields, the number asked for, so its semicolons count
    // as text.
    QTest::newRow("a whole record with semicolons in a text") << semicolonText << QString() << 4;
    QTest::newRow("the same record short of whole") << semicolonText << u";"_s << 5;
    // The one comma gives two fields, short of the four asked for.
    QTest::newRow("a semicolon file with a few commas") << u"1;Cu, 5 um;a;b;c;d\n"_s << u";"_s << 4;
}

void TstCsvRecords::foreignSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(int, recordFields);
    const CsvRecords::Split s = CsvRecords::split(text, recordFields);
    // QString(QChar()) is one null character long and would differ from the empty expected text.
    QCOMPARE(s.foreignSeparator.isNull() ? QString() : QString(s.foreignSeparator), separator);
    if (!separator.isEmpty())
        QVERIFY(s.records.isEmpty());
}

void TstCsvRecords::readIntegral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("integer") << u"60"_s << true << 60;
    QTest::newRow("integral decimal") << u"60.0"_s << true << 60;
    QTest::newRow("exponent") << u"2.0E+01"_s << true << 20;
    QTest::newRow("small exponent") << u"6e1"_s << true << 60;
    QTest::newRow("negative") << u"-3.0"_s << true << -3;
    QTest::newRow("not integral") << u"60.5"_s << false << 0;
    // A whole number, but above the largest int, 2147483647.
    QTest::newRow("beyond int") << u"3e9"_s << false << 0;
    QTest::newRow("infinite") << u"inf"_s << false << 0;
    QTest::newRow("not a number") << u"nan"_s << false << 0;
    QTest::newRow("text") << u"sixty"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
}

void TstCsvRecords::readIntegral()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int got = 0;
    QCOMPARE(CsvRecords::readIntegral(text, &got), ok);
    if (ok)
        QCOMPARE(got, value);
}

// A failed decode has empty text, reports Utf8 and gives the line of the first bad byte; badLine
// is 0 on success.
void TstCsvRecords::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("badLine");

    const QString japanese = u"1,試料①,ｶﾀｶﾅ～\n"_s;
    QStringEncoder cp932("CP932");
    QVERIFY(cp932.isValid());
    // encode() returns a lazy object and the conversion to QByteArray runs it, so hasError() has
    // to be asked after this line.
    const QByteArray sjis = cp932.encode(japanese);
    QVERIFY(!cp932.hasError());
    // These encoders write no byte order mark by default, so the rows below put it in front by
    // hand.
    QStringEncoder utf16le(QStringConverter::Utf16LE);
    QStringEncoder utf16be(QStringConverter::Utf16BE);

    QTest::newRow("UTF-8") << japanese.toUtf8() << true << int(CsvRecords::Encoding::Utf8)
                           << japanese << 0;
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF"_ba + japanese.toUtf8() << true
                                    << int(CsvRecords::Encoding::Utf8Bom) << japanese << 0;
    QTest::newRow("UTF-16 LE with BOM")
        << "\xFF\xFE"_ba + QByteArray(utf16le.encode(japanese)) << true
        << int(CsvRecords::Encoding::Utf16) << japanese << 0;
    QTest::newRow("UTF-16 BE with BOM")
        << "\xFE\xFF"_ba + QByteArray(utf16be.encode(japanese)) << true
        << int(CsvRecords::Encoding::Utf16) << japanese << 0;
    QTest::newRow("CP932") << sjis << true << int(CsvRecords::Encoding::Cp932) << japanese << 0;
    // Line ends pass through decode() unchanged; split() is the one that deals with them.
    QTest::newRow("CP932 with CRLF")
        << QByteArray(sjis).replace("\n", "\r\n") << true << int(CsvRecords::Encoding::Cp932)
        << QString(japanese).replace(u"\n"_s, u"\r\n"_s) << 0;
    // Latin-1 "é" before a line end: neither UTF-8 nor a CP932 double byte.
    QTest::newRow("neither: line of the first bad byte")
        << "1,a\r\n2,b\r\n3,caf\xE9\r\n4,d\n"_ba << false << int(CsvRecords::Encoding::Utf8)
        << QString() << 3;
    QTest::newRow("neither, CR line ends")
        << "1,a\r2,\xFF\xFF\r"_ba << false << int(CsvRecords::Encoding::Utf8) << QString() << 2;
}

void TstCsvRecords::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QFETCH(int, badLine);

    const CsvRecords::Decoded d = CsvRecords::decode(bytes);
    QCOMPARE(d.ok, ok);
    QCOMPARE(int(d.encoding), encoding);
    QCOMPARE(d.text, text);
    QCOMPARE(d.badLine, badLine);
    // A byte that cannot be read must end in ok being false, never in U+FFFD within the text.
    QVERIFY(!d.text.contains(QChar::ReplacementCharacter));
}

// Random text of quotes, separators and line ends ends, and every record starts on a line
// that exists.
void TstCsvRecords::garbageEnds()
{
    // The quote stands twice among the ten characters, so it is drawn twice as often as the
    // others.
    const QString alphabet = u"\"\",;\t\r\n#a "_s;
    quint32 seed = 12345;
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int i = 0; i < 300; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat quickly. The lowest just alternates, and
            // modulo ten it would make even and odd positions take turns, hence the upper half.
            text += alphabet.at((seed >> 16) % alphabet.size());
        }
        const CsvRecords::Split s = CsvRecords::split(text);
        // An upper bound: CRLF counts twice here, and the one added is for text after the last
        // line end.
        const int lines = int(text.count(u'\n') + text.count(u'\r')) + 1;
        for (const CsvRecords::Record &r : s.records)
            QVERIFY(r.line >= 1 && r.line <= lines);
        for (int l : s.unclosedQuotes)
            QVERIFY(l >= 1 && l <= lines);
    }
}

QTEST_GUILESS_MAIN(TstCsvRecords)
#include "tst_csvrecords.moc"
