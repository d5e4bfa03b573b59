/*
 * Tests the LogArea widget through what an operator sees and touches: the display, the check
 * boxes, the file name field and the files on disk. Each test builds its own LogArea, reaches the
 * child widgets through Form, logs some lines and then reads them back with displayedLines() and
 * fileLines(). Since a line begins with a time stamp that differs from run to run, messageOf()
 * cuts it off before texts are compared. Files go to temporary folders, so the only state shared
 * between tests is the working directory, which two of them change and put back.
 */
#include "log/logarea.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots in the order declared, and a slot with a _data partner once for
// each of its rows. Helpers sit in the plain private section, where they are not taken for tests.
class TestLogArea : public QObject
{
    Q_OBJECT

private slots:
    void formDefaults();
    void lineIsStampedAndColoured();
    void writeToAppendsEveryLine();
    void writeToSkipsUnusableNames_data();
    void writeToSkipsUnusableNames();
    void fileStartedInFolder_data();
    void fileStartedInFolder();
    void limitDropsOldestFromDisplayOnly();
    void insertsAtOperatorCursor_data();
    void insertsAtOperatorCursor();
    void vlogFollowsVerbose();
    void fifoLogFileRefused();
    void longLineCut();

private:
    // Borrowed pointers to child widgets, valid only while the LogArea lives. A name or type that
    // doesn't match gives null; formDefaults() checks for that, the other tests use the pointers
    // straight away.
    struct Form
    {
        explicit Form(LogArea &a)
            : disp(a.findChild<QTextEdit *>(u"LogDisp"_s))
            , writeTo(a.findChild<QCheckBox *>(u"IsWriteTo"_s))
            , fileName(a.findChild<QLineEdit *>(u"LogFileName"_s))
            , keepAtEnd(a.findChild<QCheckBox *>(u"KeepAtEnd"_s))
            , verbose(a.findChild<QCheckBox *>(u"Verbose"_s))
        {
        }
        QTextEdit *disp;
        QCheckBox *writeTo;
        QLineEdit *fileName;
        QCheckBox *keepAtEnd;
        QCheckBox *verbose;
    };

    // Text that ends with a line break leaves one empty string after the split, which is dropped:
    // "a\nb\n" gives a, b and "", so two lines. An empty display gives no lines, and a blank line
    // in the middle is kept.
    static QStringList displayedLines(QTextEdit *disp)
    {
        QStringList lines = disp->toPlainText().split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // A file that can't be opened and an empty one both give an empty list, so a test that must
    // tell them apart has to ask QFile::exists().
    static QStringList fileLines(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The stamp "dd/dd/dd dd:dd:dd.ddd: " takes 8 + 1 + 12 + 2 = 23 characters.
    static QString messageOf(const QString &line) { return line.mid(23); } // after the stamp
};

void TestLogArea::formDefaults()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    LogArea area;
    // Put back before the first check on the form: a failing QVERIFY returns from the function and
    // would leave later tests in a deleted folder.
    QDir::setCurrent(before);
    Form f(area);
    QVERIFY(f.disp && f.writeTo && f.fileName && f.keepAtEnd && f.verbose);

    QCOMPARE(area.objectName(), u"LogArea"_s);
    QCOMPARE(area.windowTitle(), u"Log Area"_s);
    QCOMPARE(f.writeTo->text(), u"Write To"_s);
    QVERIFY(!f.writeTo->isChecked());
    QVERIFY(f.keepAtEnd->isChecked());
    QVERIFY(!f.verbose->isChecked());
    QCOMPARE(f.disp->document()->maximumBlockCount(), 2000);

    // The default file sits in the working directory of construction time and is not created.
    const QFileInfo fi(f.fileName->text());
    // The working directory has changed back by now, so only an absolute name can still point to
    // the folder of construction time.
    QVERIFY(fi.isAbsolute());
    // Canonical on both sides, because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QDir(fi.absolutePath()).canonicalPath(), QDir(dir.path()).canonicalPath());
    QVERIFY2(QRegularExpression(u"^log-\\d{6}-\\d{6}\\.dat$"_s).match(fi.fileName()).hasMatch(),
             qPrintable(fi.fileName()));
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestLogArea::lineIsStampedAndColoured()
{
    LogArea area;
    Form f(area);
    area.log(u"relay connected"_s, Qt::red);
    // An error text in blue: the colour must come from the argument, not from the wording.
    area.log(u"**** Er: no node"_s, QColor(0, 0, 255));

    const QStringList lines = displayedLines(f.disp);
    QCOMPARE(lines.size(), 2);
    const QRegularExpression stamp(
        u"^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: relay connected$"_s);
    QVERIFY2(stamp.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    QCOMPARE(messageOf(lines[1]), u"**** Er: no node"_s);

    // Each line keeps its own colour, stamp included.
    QTextDocument *doc = f.disp->document();
    const QList<QColor> expected{QColor(Qt::red), QColor(0, 0, 255)};
    for (int i = 0; i < 2; ++i) {
        const QTextBlock block = doc->findBlockByNumber(i);
        // charFormat() describes the character before the cursor, and length() counts the block's
        // separator. The first line has 23 + 15 = 38 characters and length 39, so positions 1 and
        // 37 look at the stamp's first character and at the last but one of the message.
        for (int pos : {1, block.length() - 2}) {
            QTextCursor c(doc);
            c.setPosition(block.position() + pos);
            QCOMPARE(c.charFormat().foreground().color(), expected[i]);
        }
    }
}

void TestLogArea::writeToAppendsEveryLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"beam.log"_s);
    {
        // Content from before shows that the log appends and doesn't truncate. The inner scope
        // closes the file before LogArea opens it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Text));
        old.write("earlier run\n");
    }
    LogArea area;
    Form f(area);
    area.log(u"not written"_s, Qt::black);
    f.writeTo->setChecked(true);
    f.fileName->setText(path);
    area.log(u"first"_s, Qt::black);
    area.log(u"Ümlaut and µ"_s, Qt::red);

    // The operator may rename the file between lines.
    const QString other = dir.filePath(u"other.log"_s);
    f.fileName->setText(other);
    area.log(u"third"_s, Qt::black);

    const QStringList lines = fileLines(path);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], u"earlier run"_s);
    QCOMPARE(messageOf(lines[1]), u"first"_s);
    QCOMPARE(messageOf(lines[2]), u"Ümlaut and µ"_s);
    // The file holds exactly what the display shows.
    QCOMPARE(lines[1], displayedLines(f.disp)[1]);
    QCOMPARE(fileLines(other).size(), 1);
}

void TestLogArea::writeToSkipsUnusableNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty name") << QString();
    QTest::newRow("missing directory") << u"no/such/dir/x.log"_s;
    QTest::newRow("a directory") << u"."_s;
}

void TestLogArea::writeToSkipsUnusableNames()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    LogArea area;
    Form f(area);
    f.writeTo->setChecked(true);
    f.fileName->setText(name);
    area.log(u"shown anyway"_s, Qt::black);
    area.log(u"and again"_s, Qt::black);
    QDir::setCurrent(before);

    // Exactly two lines: for these names the log adds no report of its own, unlike for the FIFO
    // below.
    QCOMPARE(displayedLines(f.disp).size(), 2);
    QVERIFY(QDir(dir.path()).isEmpty());
}

// A FIFO as the log file used to block the program in open() for good.
void TestLogArea::fifoLogFileRefused()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"log-fifo"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    LogArea area;
    Form f(area);
    f.writeTo->setChecked(true);
    f.fileName->setText(fifo);
    area.log(u"first"_s, Qt::black);
    area.log(u"second"_s, Qt::black);
    const QStringList shown = displayedLines(f.disp);
    // Two lines were logged and three are shown: the report follows the first one and is not
    // repeated for the second.
    QCOMPARE(shown.size(), 3);
    QVERIFY(
        shown.at(1).contains(u"The log file %1 is not written: not a regular file."_s.arg(fifo)));
    QVERIFY(shown.at(2).endsWith(u"second"_s));
    // Nothing can be created below a device file, whatever rights the test runs with.
    QVERIFY(!area.startFileIn(u"/dev/null/x"_s));
}

// A line quoting a megabyte that another node sent costs no more than a line of 4 096.
void TestLogArea::longLineCut()
{
    QTemporaryDir dir;
    LogArea area;
    Form f(area);
    f.writeTo->setChecked(true);
    f.fileName->setText(dir.filePath(u"log.dat"_s));
    // 9 + 1 048 576 characters. With a limit of 4 096 the suffix must announce 1 044 489 more.
    const QString text = u"**** Er: "_s + QString(1 << 20, u'x');
    area.log(text, Qt::black);
    const QString suffix = u" ... (%1 more characters)"_s.arg(text.size() - LogArea::MaxLineChars);
    for (const QStringList &lines : {displayedLines(f.disp), fileLines(f.fileName->text())}) {
        QCOMPARE(lines.size(), 1);
        // The stamp stands before the text and doesn't count towards the limit, hence endsWith().
        QVERIFY(lines.first().endsWith(text.left(LogArea::MaxLineChars) + suffix));
    }
}

// LOG_FILE_DIR: the log goes to a file from the first line, in a folder made if need be; a
// folder that can't be written is said in red, and no line is lost from the display.
void TestLogArea::fileStartedInFolder_data()
{
    QTest::addColumn<QString>("folder"); // inside the temporary folder; "file" is a plain file
    QTest::addColumn<bool>("writable");
    QTest::newRow("existing folder") << u"."_s << true;
    QTest::newRow("folder made with its parents") << u"logs/night"_s << true;
    QTest::newRow("a plain file in the way") << u"file"_s << false;
    QTest::newRow("below a plain file") << u"file/logs"_s << false;
}

void TestLogArea::fileStartedInFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, writable);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile plain(dir.filePath(u"file"_s));
        QVERIFY(plain.open(QIODevice::WriteOnly));
    }
    // Cleaned so that the row "." gives the folder's own path, without a trailing dot, and can
    // equal absolutePath() below.
    const QString target = QDir::cleanPath(dir.filePath(folder));

    LogArea area;
    Form f(area);
    QCOMPARE(area.startFileIn(target), writable);
    area.log(u"first line of the night"_s, Qt::black);

    // On success startFileIn() ticks "Write To" itself; after a failure the box stays off and the
    // log is display only.
    QCOMPARE(f.writeTo->isChecked(), writable);
    const QStringList shown = displayedLines(f.disp);
    if (writable) {
        const QFileInfo file(f.fileName->text());
        QCOMPARE(file.absolutePath(), target);
        QVERIFY2(
            QRegularExpression(u"^log-\\d{6}-\\d{6}\\.dat$"_s).match(file.fileName()).hasMatch(),
            qPrintable(file.fileName()));
        QCOMPARE(fileLines(file.filePath()), shown);
        QCOMPARE(shown.size(), 1);
    } else {
        // The report about the folder comes first, then the logged line.
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.at(0).contains(target), qPrintable(shown.at(0)));
        QTextCursor c(f.disp->document());
        c.setPosition(1);
        QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::red));
        QCOMPARE(messageOf(shown.at(1)), u"first line of the night"_s);
    }
}

void TestLogArea::limitDropsOldestFromDisplayOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The limit is passed in, so the test holds even if the default changes. One line more than
    // the limit is logged below.
    LogArea area(nullptr, 2000);
    Form f(area);
    f.writeTo->setChecked(true);
    f.fileName->setText(dir.filePath(u"long.log"_s));
    for (int i = 1; i <= 2001; ++i)
        area.log(u"line %1"_s.arg(i), Qt::black);

    const QStringList shown = displayedLines(f.disp);
    QVERIFY(f.disp->document()->blockCount() <= 2000);
    QVERIFY(!shown.isEmpty());
    QVERIFY(messageOf(shown.first()) != u"line 1"_s);
    QCOMPARE(messageOf(shown.last()), u"line 2001"_s);

    const QStringList written = fileLines(f.fileName->text());
    QCOMPARE(written.size(), 2001);
    QCOMPARE(messageOf(written.first()), u"line 1"_s);
}

void TestLogArea::insertsAtOperatorCursor_data()
{
    QTest::addColumn<bool>("keepAtEnd");
    QTest::addColumn<QStringList>("expected");
    // The operator clicks after line "b", then two more lines arrive.
    QTest::newRow("keep at end: one line at the click, then the end")
        << true << QStringList{u"a"_s, u"b"_s, u"x"_s, u"c"_s, u"y"_s};
    QTest::newRow("free cursor: lines follow the click")
        << false << QStringList{u"a"_s, u"b"_s, u"x"_s, u"y"_s, u"c"_s};
}

void TestLogArea::insertsAtOperatorCursor()
{
    QFETCH(bool, keepAtEnd);
    QFETCH(QStringList, expected);
    LogArea area;
    Form f(area);
    f.keepAtEnd->setChecked(keepAtEnd);
    for (const QString &m : {u"a"_s, u"b"_s, u"c"_s})
        area.log(m, Qt::black);

    // Blocks count from 0, so block 2 is "c" and its start lies just after line "b". With "keep at
    // end" x goes in there and the cursor then jumps to the end, where y follows c; without it y
    // goes in right after x.
    QTextCursor click(f.disp->document()->findBlockByNumber(2));
    f.disp->setTextCursor(click);
    area.log(u"x"_s, Qt::black);
    area.log(u"y"_s, Qt::black);

    QStringList got;
    for (const QString &line : displayedLines(f.disp))
        got << messageOf(line);
    QCOMPARE(got, expected);
}

void TestLogArea::vlogFollowsVerbose()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LogArea area;
    Form f(area);
    f.writeTo->setChecked(true);
    f.fileName->setText(dir.filePath(u"v.log"_s));

    area.vlog(u"quiet"_s, Qt::black);
    QVERIFY(f.disp->toPlainText().isEmpty());
    // A suppressed line must not even create the file.
    QVERIFY(!QFile::exists(f.fileName->text()));

    f.verbose->setChecked(true);
    area.vlog(u"chatty"_s, Qt::darkGreen);
    QCOMPARE(displayedLines(f.disp).size(), 1);
    // value(0) gives an empty string when the file is missing, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(messageOf(fileLines(f.fileName->text()).value(0)), u"chatty"_s);
}

// Supplies a main() with the QApplication that widgets need. The moc include after it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestLogArea)
#include "tst_logarea.moc"
