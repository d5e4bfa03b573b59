/*
 * Exercises ConfigFile on files written to a temporary directory and on made-up command lines. A
 * typical test writes its input with write(), reads it with readFile() or readArgs(), and then
 * checks both the ordered entry table and the lookups built on it. Since reading adds to the
 * entries already there, several tests read twice into one object and count on the sum. The
 * directory is shared by all tests, so a file name used again replaces the earlier content.
 */
#include "core/configfile.h"
#include "core/textutil.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstConfigFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void lookups();
    void quotedValuesAndComments();
    void commentBlocks();
    void includeInTheMiddle();
    void includeTwiceIsNoCycle();
    void includeCycleEnds_data();
    void includeCycleEnds();
    void missingFile();
    void includesBounded();
    void includeProblemsNamed();
    void readArgs_data();
    void readArgs();
    void readArgsFromArgv();
    void garbage_data();
    void garbage();

private:
    QString write(const QString &name, const QByteArray &content);
    QTemporaryDir m_dir;
};

void TstConfigFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QTest::ignoreMessage() fails a test whose expected message never comes, so the debug output
    // of this category must be on. The const_cast is needed because the category accessor hands
    // out a const reference.
    const_cast<QLoggingCategory &>(lcConfig()).setEnabled(QtDebugMsg, true);
}

// Returns the full path so that the call can stand inside readFile(). The QFile is closed when it
// goes out of scope, so the content is on disk before the caller reads it. A failure aborts the
// run with qFatal(), as QVERIFY can't be used in a function that returns a value.
QString TstConfigFile::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    return path;
}

void TstConfigFile::lookups()
{
    ConfigFile cfg;
    QVERIFY(cfg.readFile(write(u"lookups.cfg"_s, "orvel_ip 10.1.2.3\n"
                                                 "ORVEL_IP 10.1.2.4\n"
                                                 "NAME_ON_ORVEL\n"
                                                 "Crystal Si111 3.1356 5000 20000\n"
                                                 "\n"
                                                 "crystal Si311 1.6375 20000 40000\n"
                                                 "   \t  \n"
                                                 "Mixed V\n")));

    QCOMPARE(cfg.value(u"ORVEL_IP"_s, u"localhost"_s), u"10.1.2.4"_s);
    QCOMPARE(cfg.value(u"Orvel_Ip"_s), u"10.1.2.4"_s);
    // Present without a value: empty, not the default.
    QCOMPARE(cfg.value(u"NAME_ON_ORVEL"_s, u"Belvin"_s), QString());
    QCOMPARE(cfg.value(u"TARGET_NAME_ON_ORVEL"_s, u"Kandor"_s), u"Kandor"_s);
    // values() returns the rest of each matching line in file order, whatever the case of the key.
    // The blank after the key belongs to the rest, hence the leading space.
    QCOMPARE(cfg.values(u"Crystal"_s),
             (QStringList{u" Si111 3.1356 5000 20000"_s, u" Si311 1.6375 20000 40000"_s}));
    QCOMPARE(cfg.values(u"ORVEL_IP"_s), (QStringList{u" 10.1.2.3"_s, u" 10.1.2.4"_s}));
    QVERIFY(cfg.values(u"nothing"_s).isEmpty());

    // Exact-key lookups are case-sensitive.
    QVERIFY(cfg.hasKey(u"Mixed"_s));
    QVERIFY(!cfg.hasKey(u"MIXED"_s));
    // The default comes back although Mixed is there: optionValue() matches the key exactly,
    // unlike value().
    QCOMPARE(cfg.optionValue(u"MIXED"_s, u"def"_s), u"def"_s);
    QCOMPARE(cfg.optionValue(u"Mixed"_s), u"V"_s);

    // Eight lines were written; the empty one and the one holding only blanks and a tab leave no
    // entry, so six remain and NAME_ON_ORVEL sits at index 2.
    QCOMPARE(cfg.entries().size(), 6);
    const ConfigEntry &e = cfg.entries().at(2);
    QCOMPARE(e.key, u"NAME_ON_ORVEL"_s);
    QCOMPARE(e.firstValue, QString());
    QCOMPARE(e.rest, QString());
    QCOMPARE(cfg.entries().at(3).upperKey, u"CRYSTAL"_s);

    cfg.clear();
    QVERIFY(cfg.entries().isEmpty());
    QCOMPARE(cfg.value(u"ORVEL_IP"_s, u"localhost"_s), u"localhost"_s);
}

void TstConfigFile::quotedValuesAndComments()
{
    ConfigFile cfg;
    QVERIFY(cfg.readFile(write(u"quoted.cfg"_s,
                               "# a comment line\n"
                               "ROOT_DIR \"C:/beam data\" # data root\n"
                               "KEY_ON_ORVEL \"keys/#1.key\"\n"
                               "\"TWO WORDS\" v1 v2   # trailing\n"
                               "INIT_CMDS_ON_CONNECTED_TO_TARGET Kandor.remote A B\n")));
    QCOMPARE(cfg.value(u"ROOT_DIR"_s), u"C:/beam data"_s);
    // A # inside quotes belongs to the value; only one outside them starts a comment.
    QCOMPARE(cfg.value(u"KEY_ON_ORVEL"_s), u"keys/#1.key"_s);
    QCOMPARE(cfg.value(u"two words"_s), u"v1"_s);
    // The rest ends right before the #, so the three blanks in front of it stay.
    QCOMPARE(cfg.values(u"two words"_s), QStringList{u" v1 v2   "_s});
    QCOMPARE(cfg.values(u"INIT_CMDS_ON_CONNECTED_TO_TARGET"_s),
             QStringList{u" Kandor.remote A B"_s});
}

void TstConfigFile::commentBlocks()
{
    const QString inc = write(u"hidden.cfg"_s, "HIDDEN 1\n");
    ConfigFile cfg;
    // The block holds an INCLUDE of a file that exists, so the absence of HIDDEN below shows that
    // an INCLUDE inside a block is not followed.
    QVERIFY(cfg.readFile(write(u"blocks.cfg"_s,
                               "BEFORE 1\n"
                               "%comment 1\n"
                               "INSIDE 1\n"
                               "INCLUDE " +
                                   inc.toUtf8() +
                                   "\n"
                                   "%COMMENT 1\n" // blocks do not nest
                                   "INSIDE 2\n"
                                   "%COMMENT 0\n" // ends the block and is kept
                                   "AFTER 1\n"
                                   "%COMMENT x\n" // not a number: counts as 0
                                   "AFTER 2\n"
                                   "%COMMENT 1\n"
                                   "LEFT_OPEN 1\n")));
    QVERIFY(!cfg.hasKey(u"INSIDE"_s));
    QVERIFY(!cfg.hasKey(u"HIDDEN"_s));
    QVERIFY(!cfg.hasKey(u"LEFT_OPEN"_s));
    QCOMPARE(cfg.value(u"BEFORE"_s), u"1"_s);
    // The value 2 shows that "%COMMENT x" opened no block, or the line after it would have been
    // dropped.
    QCOMPARE(cfg.value(u"AFTER"_s), u"2"_s);
    // Only the lines that do not open a block become entries. The lookup ignores case, so a kept
    // "%comment 1" would show up here too.
    QCOMPARE(cfg.values(u"%COMMENT"_s), (QStringList{u" 0"_s, u" x"_s}));

    // A block left open at the end of an included file ends with that file.
    const QString open = write(u"open-block.cfg"_s, "%COMMENT 1\nGONE 1\n");
    ConfigFile cfg2;
    QVERIFY(
        cfg2.readFile(write(u"includes-open.cfg"_s, "INCLUDE " + open.toUtf8() + "\nSEEN 1\n")));
    QVERIFY(!cfg2.hasKey(u"GONE"_s));
    QVERIFY(cfg2.hasKey(u"SEEN"_s));
}

void TstConfigFile::includeInTheMiddle()
{
    write(u"other.cfg"_s, "FROM_OTHER 1\nSHARED other\nLATE other\n");
    ConfigFile cfg;
    QVERIFY(cfg.readFile(write(u"main.cfg"_s, "SHARED main\n"
                                              "INCLUDE \"" +
                                                  m_dir.filePath(u"other.cfg"_s).toUtf8() +
                                                  "\"\n"
                                                  "LATE main\n")));
    // The included lines take the place of the INCLUDE line, so the last one wins across files:
    // SHARED comes from other.cfg, which is read after "SHARED main", while LATE comes from the
    // main file, which goes on after the INCLUDE.
    QCOMPARE(cfg.value(u"SHARED"_s), u"other"_s);
    QCOMPARE(cfg.value(u"LATE"_s), u"main"_s);
    QStringList keys;
    // The rest begins with its blank, so key and rest joined give back the line, as in "SHARED
    // main".
    for (const ConfigEntry &e : cfg.entries())
        keys << e.key + e.rest;
    QCOMPARE(keys, (QStringList{u"SHARED main"_s, u"FROM_OTHER 1"_s, u"SHARED other"_s,
                                u"LATE other"_s, u"LATE main"_s}));
}

void TstConfigFile::includeTwiceIsNoCycle()
{
    // The same file at two places is legitimate; only a file being read is refused.
    const QString part = write(u"part.cfg"_s, "ITEM x\n");
    ConfigFile cfg;
    QVERIFY(cfg.readFile(write(u"twice.cfg"_s, "INCLUDE " + part.toUtf8() +
                                                   "\n"
                                                   "MIDDLE 1\n"
                                                   "include " +
                                                   part.toUtf8() + "\n")));
    QCOMPARE(cfg.values(u"ITEM"_s), (QStringList{u" x"_s, u" x"_s}));
    // ITEM, MIDDLE and ITEM again: an INCLUDE line that was followed leaves no entry of its own.
    QCOMPARE(cfg.entries().size(), 3);

    // And a file may be read again by a later call.
    QVERIFY(cfg.readFile(part));
    // Two from twice.cfg and one from this call, as readFile() does not clear the table first.
    QCOMPARE(cfg.values(u"ITEM"_s).size(), 3);
}

void TstConfigFile::includeCycleEnds_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("file includes itself") << u"self.cfg"_s;
    QTest::newRow("cycle through two files") << u"ping.cfg"_s;
    QTest::newRow("cycle through a relative name") << u"rel.cfg"_s;
}

void TstConfigFile::includeCycleEnds()
{
    QFETCH(QString, name);

    const QByteArray dir = m_dir.path().toUtf8();
    write(u"self.cfg"_s, "A 1\nINCLUDE " + dir + "/self.cfg\nB 1\n");
    write(u"ping.cfg"_s, "A 1\nINCLUDE " + dir + "/pong.cfg\nB 1\n");
    write(u"pong.cfg"_s, "P 1\nINCLUDE " + dir + "/ping.cfg\n");
    // The name differs as text from the one the file was opened under but leads to the same file,
    // so comparing names as written would miss this cycle.
    write(u"rel.cfg"_s, "A 1\nINCLUDE " + dir + "/./sub/../rel.cfg\nB 1\n");
    // The path goes through sub/.., which the system resolves only if sub exists.
    QDir(m_dir.path()).mkpath(u"sub"_s);

    // Must be set before the read, and it also requires the message: a cycle that ended without
    // being reported would fail the test.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"already being read"_s));
    ConfigFile cfg;
    QVERIFY(cfg.readFile(m_dir.filePath(name)));
    // Each file was read exactly once and reading went on after the refused INCLUDE.
    QCOMPARE(cfg.values(u"A"_s).size(), 1);
    QCOMPARE(cfg.values(u"B"_s).size(), 1);
    // Only ping.cfg leads to pong.cfg. That file gives its P once, and its INCLUDE back to
    // ping.cfg is the one refused.
    QCOMPARE(cfg.values(u"P"_s).size(), name == u"ping.cfg" ? 1 : 0);
}

void TstConfigFile::missingFile()
{
    const QString missing = m_dir.filePath(u"missing.cfg"_s);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(u"Can't open config file : \"%1\""_s.arg(missing)));
    ConfigFile cfg;
    QVERIFY(!cfg.readFile(missing));
    QVERIFY(cfg.entries().isEmpty());

    // A missing or empty INCLUDE is skipped and reading goes on.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Can't open config file"_s));
    // An INCLUDE without a name is reported as an empty file name between the quotes.
    QTest::ignoreMessage(QtDebugMsg, u"Can't open config file : \"\""_s.toLatin1().constData());
    // The result tells only whether the named file itself could be read; INCLUDEs that fail inside
    // it do not make it false.
    QVERIFY(cfg.readFile(
        write(u"bad-include.cfg"_s, "A 1\nINCLUDE " + missing.toUtf8() + "\nINCLUDE\nB 1\n")));
    QCOMPARE(cfg.entries().size(), 2);

    // Neither a directory nor a device that never ends is read.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(u"^Can't open config file : \"/dev/zero\""_s));
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(u"^Can't open config file : .*not a regular file"_s));
    QVERIFY(cfg.readFile(write(u"device-include.cfg"_s,
                               "INCLUDE /dev/zero\nINCLUDE " + m_dir.path().toUtf8() + "\nC 1\n")));
    // A and B from the file before, plus C, which stands after both refused INCLUDEs.
    QCOMPARE(cfg.entries().size(), 3);
}

// Files that include the next one twice used to be read 2^n times (minutes and hundreds of
// MB); a chain of INCLUDEs had no depth limit.
void TstConfigFile::includesBounded()
{
    // Builds two chains of 24 files, longer than the depth limit. In the first, each file includes
    // the next one twice, so the number of reads would double at every level; in the second, each
    // includes the next one once, so only the depth grows.
    for (int i = 0; i < 24; ++i) {
        const QByteArray next = m_dir.filePath(u"twice%1.cfg"_s.arg(i + 1)).toUtf8();
        write(u"twice%1.cfg"_s.arg(i),
              "K " + QByteArray::number(i) + "\nINCLUDE " + next + "\nINCLUDE " + next + "\n");
        const QByteArray deeper = m_dir.filePath(u"chain%1.cfg"_s.arg(i + 1)).toUtf8();
        write(u"chain%1.cfg"_s.arg(i), "C " + QByteArray::number(i) + "\nINCLUDE " + deeper + "\n");
    }
    ConfigFile cfg;
    QVERIFY(cfg.readFile(m_dir.filePath(u"twice0.cfg"_s)));
    // Each file holds one K line, so the number of K entries is the number of files read.
    QCOMPARE(cfg.values(u"K"_s).size(), ConfigFile::MaxFileReads);
    // Each bound is said once, not at every INCLUDE it stopped.
    QCOMPARE(cfg.problems().size(), 2);
    // The order follows from reading depth first: the first descent meets the depth limit long
    // before the count of files runs out.
    QCOMPARE(cfg.problems().at(0).kind, ConfigProblem::TooDeep);
    QCOMPARE(cfg.problems().at(1).kind, ConfigProblem::TooManyFiles);
    QVERIFY(ConfigFile::describe(cfg.problems().at(1)).contains(u"256 files"_s));

    ConfigFile chain;
    QVERIFY(chain.readFile(m_dir.filePath(u"chain0.cfg"_s)));
    // The starting file counts as a level. With the limit at 16, chain0 to chain15 are read,
    // giving 16 C lines.
    QCOMPARE(chain.values(u"C"_s).size(), ConfigFile::MaxIncludeDepth);
    QCOMPARE(chain.problems().size(), 1);
    const ConfigProblem deep = chain.problems().first();
    QCOMPARE(deep.kind, ConfigProblem::TooDeep);
    QCOMPARE(deep.file, m_dir.filePath(u"chain15.cfg"_s));
    QCOMPARE(deep.line, 2);
}

// An INCLUDE that is not read is kept with its file and line for the log window; a key's
// origin names the line that gave its value.
void TstConfigFile::includeProblemsNamed()
{
    const QByteArray dir = m_dir.path().toUtf8();
    write(u"loop.cfg"_s, "INCLUDE " + dir + "/loop.cfg\n");
    const QString main = write(u"problems.cfg"_s, "A 1\nINCLUDE " + dir +
                                                      "/nowhere.cfg\n\nINCLUDE /dev/zero\n"
                                                      "INCLUDE " +
                                                      dir + "/loop.cfg\nA 2\n");
    ConfigFile cfg;
    cfg.readArgs(QStringList{u"tolvane"_s, u"-root"_s, u"/data"_s});
    QVERIFY(cfg.readFile(main));
    const QList<ConfigProblem> p = cfg.problems();
    QCOMPARE(p.size(), 3);
    QCOMPARE(p.at(0).kind, ConfigProblem::IncludeUnreadable);
    QCOMPARE(p.at(0).line, 2);
    QCOMPARE(p.at(1).kind, ConfigProblem::IncludeNotPlain);
    QCOMPARE(p.at(1).line, 4);
    QCOMPARE(p.at(2).kind, ConfigProblem::IncludeCycle);
    QCOMPARE(p.at(2).file, m_dir.filePath(u"loop.cfg"_s));
    QCOMPARE(p.at(2).line, 1);
    QCOMPARE(ConfigFile::describe(p.at(0)),
             u"%1, line 2: INCLUDE %2/nowhere.cfg is not read: it can't be opened."_s.arg(
                 main, m_dir.path()));
    QCOMPARE(cfg.origin(u"a"_s), u"%1, line 6"_s.arg(main));
    QCOMPARE(cfg.origin(u"-root"_s), u"the command line"_s);
    QVERIFY(cfg.origin(u"NOPE"_s).isEmpty());
}

void TstConfigFile::readArgs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("entries"); // key|firstValue|rest, in order

    // Neither the program name nor a word before the first option makes an entry.
    QTest::newRow("no options") << QStringList{u"tolvane"_s, u"x"_s} << QStringList{};
    QTest::newRow("option with value, option without")
        << QStringList{u"tolvane"_s, u"-root"_s, u"D:/data"_s, u"-x"_s}
        << QStringList{u"-root|D:/data|D:/data"_s, u"-x||"_s};
    // A dash followed by a number is taken both ways: -5 becomes the first value of -shift and
    // also starts an entry of its own. It is not added to the rest of -shift, which stays empty.
    QTest::newRow("negative number is a value and an option")
        << QStringList{u"tolvane"_s, u"-shift"_s, u"-5"_s}
        << QStringList{u"-shift|-5|"_s, u"-5||"_s};
    // The word after the number goes to the nearest option before it, so "more" belongs to -.5 and
    // not to -shift.
    QTest::newRow("negative fraction")
        << QStringList{u"tolvane"_s, u"-shift"_s, u"-.5"_s, u"more"_s}
        << QStringList{u"-shift|-.5|"_s, u"-.5|more|more"_s};
    QTest::newRow("option then option")
        << QStringList{u"tolvane"_s, u"-c"_s, u"-e"_s} << QStringList{u"-c||"_s, u"-e||"_s};
    // The first value is the first argument as a whole, blank included, while the rest joins all
    // arguments up to the next option with single blanks. The joined text alone can't tell "a
    // b.cfg" and "x" from three separate words.
    QTest::newRow("several values joined")
        << QStringList{u"tolvane"_s, u"-c"_s, u"a b.cfg"_s, u"x"_s, u"-e"_s}
        << QStringList{u"-c|a b.cfg|a b.cfg x"_s, u"-e||"_s};
    QTest::newRow("lone dash is an option, not a value")
        << QStringList{u"tolvane"_s, u"-c"_s, u"-"_s} << QStringList{u"-c||"_s, u"-||"_s};
    QTest::newRow("last option has no value")
        << QStringList{u"tolvane"_s, u"-c"_s, u"a.cfg"_s, u"-c"_s}
        << QStringList{u"-c|a.cfg|a.cfg"_s, u"-c||"_s};
}

void TstConfigFile::readArgs()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, entries);

    ConfigFile cfg;
    cfg.readArgs(args);
    QStringList got;
    // Entries are flattened into one string each, so that a single comparison covers number, order
    // and content.
    for (const ConfigEntry &e : cfg.entries()) {
        QCOMPARE(e.upperKey, e.key.toUpper());
        QVERIFY(e.comment.isEmpty());
        got << e.key + u'|' + e.firstValue + u'|' + e.rest;
    }
    QCOMPARE(got, entries);
}

void TstConfigFile::readArgsFromArgv()
{
    // The literal is split after \x9f because a hex escape takes in every hex digit that follows,
    // and the "e" would become part of it. The arrays are named variables since argv needs
    // writable char pointers that stay valid during the call.
    QByteArray a0("tolvane"), a1("-root"),
        a2("/d/Stra\xc3\x9f"
           "e"),
        a3("-E");
    char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    ConfigFile cfg;
    // The count leaves out the closing null pointer, as in main().
    cfg.readArgs(4, argv);
    // The two bytes C3 9F arrive as one character, so the argument was decoded as UTF-8.
    QCOMPARE(cfg.optionValue(u"-root"_s), u"/d/Stra\u00dfe"_s);
    // Options are found case-insensitively by value(), exactly by hasKey().
    QCOMPARE(cfg.value(u"-ROOT"_s), u"/d/Stra\u00dfe"_s);
    QVERIFY(cfg.hasKey(u"-E"_s));
    QVERIFY(!cfg.hasKey(u"-e"_s));

    // Then the file: command line first in the table, later lines win the single lookups.
    QVERIFY(cfg.readFile(write(u"after-args.cfg"_s, "-root /from/file\n")));
    // The file was read after the arguments, so its line is the later entry and wins, even over an
    // option given on the command line.
    QCOMPARE(cfg.optionValue(u"-root"_s), u"/from/file"_s);
    QCOMPARE(cfg.entries().first().key, u"-root"_s);
    QCOMPARE(cfg.entries().first().firstValue, u"/d/Stra\u00dfe"_s);
}

void TstConfigFile::garbage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key"); // a key that must be read after the garbage, or empty
    QTest::addColumn<QString>("value");

    QByteArray binary;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator gen(20240607);
    for (int i = 0; i < 64 * 1024; ++i)
        binary.append(char(gen.bounded(256)));
    // The line break in front ends whatever line the random bytes left unfinished, so that AFTER
    // starts a line of its own.
    QTest::newRow("binary") << (binary + "\nAFTER 1\n") << u"AFTER"_s << u"1"_s;
    // The length is passed because the content holds NUL bytes, and without it the array would end
    // at the first one, after "A". A NUL is not a blank, so it is the first value of C and the 2
    // comes after it.
    QTest::newRow("NUL bytes") << QByteArray("A\0B 1\n\0\0\0\nC \0 2\n", 16) << u"C"_s
                               << QString(QChar(0));
    QTest::newRow("very long line")
        << (QByteArray("LONG ") + QByteArray(4 * 1024 * 1024, 'x') + "\nAFTER 1\n") << u"AFTER"_s
        << u"1"_s;
    // Every one of the 200000 blanks becomes " a", which makes one line with as many items.
    QTest::newRow("very long line of items")
        << (QByteArray("Crystal") + QByteArray(200000, ' ').replace(" ", " a") + "\nAFTER 1\n")
        << u"Crystal"_s << u"a"_s;
    // The unclosed quotes must not run on into later lines. "%COMMENT 0" stands before AFTER, so
    // AFTER is read whether or not the malformed number opened a block.
    QTest::newRow("malformed quotes")
        << QByteArray("\"\n\"KEY\nKEY\" v\n\"\"\"\n'#\nINCLUDE \"\n%COMMENT \"1\nHIDDEN "
                      "1\n%COMMENT 0\nAFTER 1\n")
        << u"AFTER"_s << u"1"_s;
    // Each byte that can't be decoded becomes one U+FFFD: three in the key and one in front of the
    // v. The key is still found under the replaced text.
    QTest::newRow("invalid UTF-8")
        << QByteArray("K\xff\xfe\xc3 \x80v\n") << u"K\ufffd\ufffd\ufffd"_s << u"\ufffdv"_s;
    // The expected value is a bare 2, so the carriage return must not stay attached to it.
    QTest::newRow("CRLF line ends") << QByteArray("A 1\r\nB 2\r\n") << u"B"_s << u"2"_s;
}

void TstConfigFile::garbage()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, value);

    auto &textCat = const_cast<QLoggingCategory &>(lcTextUtil());
    textCat.setEnabled(QtDebugMsg, false); // malformed items would print whole lines
    ConfigFile cfg;
    const bool ok = cfg.readFile(write(u"garbage.cfg"_s, content));
    // Switched back on before the first check, because a failing QVERIFY leaves the function at
    // once and the category would stay off for later tests.
    textCat.setEnabled(QtDebugMsg, true);
    QVERIFY(ok);
    // Asked before the value, as value() gives an empty string for a missing key and for a key
    // without a value alike.
    QVERIFY(cfg.hasKey(key));
    QCOMPARE(cfg.value(key), value);
}

QTEST_GUILESS_MAIN(TstConfigFile)
#include "tst_configfile.moc"
