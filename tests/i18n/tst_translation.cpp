/*
 * Starts the whole application inside the test process, in Japanese or with -e in English, and
 * compares the texts its widgets show with the expected ones. initTestCase() first writes a
 * configuration file into a temporary directory and makes that the working directory. Each test
 * row then calls start(), which resets the shared config object and runs a fresh Startup, and
 * reads its texts while that Startup is still alive. Texts that end up in schedule files are
 * checked the other way round: they must stay English under the Japanese catalogue.
 */
#include "app/startup.h"
#include "core/configfile.h"
#include "exec/exec.h"
#include "exec/prompter.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "relay/orvel.h"
#include "schedule/scheduleedit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The program as started by main(), in-process with its compiled-in catalogue.
class TestTranslation : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, and skips them if it fails. Every start()
    // depends on the m_config path set here.
    void initTestCase();
    void shownTexts_data();
    void shownTexts();
    void storedComboItemsStayEnglish_data();
    void storedComboItemsStayEnglish();
    void countedTexts_data();
    void countedTexts();

private:
    // Gives null if the program could not start, so callers must check before using it.
    std::unique_ptr<Startup> start(bool english);
    QString shownText(Body *body, const QString &where, const QString &objectName);

    // Deleted with its contents when the test object is destroyed, so it outlasts every Startup
    // that works in it.
    QTemporaryDir m_dir;
    QString m_config;
};

void TestTranslation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The example configuration, without the connection attempt at start-up.
    m_config = m_dir.filePath(u"config.cfg"_s);
    QFile file(m_config);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // The compiler joins these pieces into one string, which works only while TOLVANE_SOURCE_DIR
    // is a quoted literal.
    file.write("INCLUDE \"" TOLVANE_SOURCE_DIR "/config.cfg\"\nCONNECT_TO_ORVEL 0\n");
    // Closing flushes the buffered text to disk, where start() reads it by path.
    file.close();
    // The relay history file and log files land here, not in the build tree.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

std::unique_ptr<Startup> TestTranslation::start(bool english)
{
    // config outlives each Startup. Without this, a row could start with settings left by the row
    // before, for example an English run ahead of a Japanese one.
    config.clear();
    // Laid out like argv: the program name comes first, then the options.
    QStringList args{u"tolvane"_s, u"-c"_s, m_config};
    if (english)
        args << u"-e"_s;
    auto startup = std::make_unique<Startup>();
    // The Japanese catalogue is named for English runs too, so it is up to run() to leave it out
    // when -e is given. shownTexts() checks that it does.
    if (!startup->run(args, Startup::defaultElementTable(), u":/tolvane_ja_JP"_s))
        return nullptr;
    return startup;
}

// The text a component of the running program shows, found as the operator would see it.
QString TestTranslation::shownText(Body *body, const QString &where, const QString &objectName)
{
    // "main window", like any name not handled below, searches from the body itself.
    QObject *scope = body;
    if (where == u"line editor") {
        // A line editor belongs to a schedule line, so an empty schedule first gets one through
        // the same button the operator would use.
        if (body->schedule().isEmpty()) {
            if (auto *add = body->findChild<QAbstractButton *>(u"NewAtBottom"_s))
                add->click();
        }
        // Checked again because the button may be missing or its click may add nothing, and
        // constFirst() needs a non-empty list. The returned marker matches no expected text, so
        // the row fails with a readable message.
        if (body->schedule().isEmpty())
            return u"<no schedule line>"_s;
        scope = body->editorOf(body->schedule().constFirst());
    } else if (where == u"log window") {
        scope = body->logWindow();
    } else if (where == u"prompt window") {
        // This place and the stage name have a single text, so objectName is ignored and left
        // empty in their rows.
        return body->prompts()->windowTitle();
    } else if (where == u"stage name") {
        return body->executor()->stageName(Exec::Stage::NotInExec);
    }
    // findChild() looks only at descendants, so a scope that is itself the named widget has to be
    // caught here.
    if (scope->objectName() == objectName) {
        if (auto *w = qobject_cast<QWidget *>(scope))
            return w->windowTitle();
    }
    auto *w = scope->findChild<QWidget *>(objectName);
    if (!w)
        return u"<no widget "_s + objectName + u'>';
    // Buttons and labels give their own text. Any other kind of widget falls through to its window
    // title.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return w->windowTitle();
}

void TestTranslation::shownTexts_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");

    // Holds both languages side by side. Each of the 12 entries becomes two test rows, 24 in all,
    // such as "run button in Japanese" and "run button with -e".
    struct Row
    {
        const char *name;
        const char *where;
        const char *objectName;
        const char *english;
        // Holds UTF-8, hence fromUtf8() below; fromLatin1() would turn each byte into a character
        // of its own.
        const char *japanese;
    };
    const Row rows[] = {
        {"run button", "main window", "Go", "Start", "開始"},
        {"resume choice", "main window", "ResumeFromNext", "Next", "次の行から"},
        {"relay column title", "main window", "L03", "Host", "ホスト"},
        {"relay button", "main window", "connectB", "Connect", "接続"},
        {"status panel", "main window", "TargetReady", "Target is Ready", "測定ノード準備完了"},
        {"status panel mirror", "main window", "HOCMChanging", "Higer Order Cut is Changing",
         "高次光除去ミラーのモード変更中"},
        {"line editor element", "line editor", "T03", "Target Elm.", "測定元素"},
        {"line editor edge", "line editor", "T04", "Target Edge", "吸収端"},
        {"log window", "log window", "KeepAtEnd", "Keep at End", "末尾を表示"},
        {"prompt window", "prompt window", "", "Prompter", "オペレーターへの確認"},
        {"executor stage", "stage name", "", "Not In Exec", "実行していません"},
        {"cut all lines", "main window", "Clear", "Clear", "全行をカット"},
    };
    for (const Row &r : rows) {
        QTest::addRow("%s in Japanese", r.name)
            << false << QString::fromLatin1(r.where) << QString::fromLatin1(r.objectName)
            << QString::fromUtf8(r.japanese);
        QTest::addRow("%s with -e", r.name)
            << true << QString::fromLatin1(r.where) << QString::fromLatin1(r.objectName)
            << QString::fromUtf8(r.english);
    }
}

void TestTranslation::shownTexts()
{
    QFETCH(bool, english);
    QFETCH(QString, where);
    QFETCH(QString, objectName);
    QFETCH(QString, text);

    const auto startup = start(english);
    QVERIFY(startup);
    // With -e this must be false, although countedTexts() expects English plural forms to be
    // loaded in that mode. It therefore speaks for the Japanese catalogue only.
    QCOMPARE(startup->translatorInstalled(), !english);
    auto *body = qobject_cast<Body *>(startup->window());
    QVERIFY(body);
    QCOMPARE(shownText(body, where, objectName), text);
}

// What a schedule file stores is the item's text: it must read the same in both languages.
void TestTranslation::storedComboItemsStayEnglish_data()
{
    // Each row gives the full item list in display order.
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("crystal") << u"MonoCrystal"_s
                             << QStringList{u"-"_s, u"Si111"_s, u"Si311"_s, u"Si511"_s};
    QTest::newRow("block unit") << u"BlockUnit"_s
                                << QStringList{u"eV"_s, u"keV"_s, u"A"_s, u"deg"_s};
    QTest::newRow("scan type") << u"ScanType"_s << QStringList{u"Quick"_s, u"Step"_s};
    QTest::newRow("dark") << u"MeasDark"_s << QStringList{u"-"_s, u"Y"_s, u"N"_s};
    QTest::newRow("block set") << u"BlockDefType"_s
                               << QStringList{u"standard"_s, u"file"_s, u"user"_s};
}

void TestTranslation::storedComboItemsStayEnglish()
{
    QFETCH(QString, combo);
    QFETCH(QStringList, items);

    // Japanese is the case that matters: with -e an item wrongly marked for translation would
    // still read in English.
    const auto startup = start(false);
    QVERIFY(startup);
    QVERIFY(startup->translatorInstalled());
    // Built after start(), because texts passed through tr() are looked up while the widget is
    // constructed. Built earlier, it would be English whatever the catalogue says.
    ScheduleEdit line;
    auto *box = line.findChild<QComboBox *>(combo);
    QVERIFY(box);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // Compares whole lists, so an added, missing or reordered item fails as well as a translated
    // one.
    QCOMPARE(shown, items);
}

// Counts of lines read "1 line" in English too, which needs the English plural forms loaded.
void TestTranslation::countedTexts_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");

    QTest::newRow("one line with -e") << true << 1 << u"Schedule saved to f.csv (1 line)."_s;
    QTest::newRow("two lines with -e") << true << 2 << u"Schedule saved to f.csv (2 lines)."_s;
    // English uses the plural for zero, so only a count of 1 gives "line".
    QTest::newRow("no line with -e") << true << 0 << u"Schedule saved to f.csv (0 lines)."_s;
    QTest::newRow("one line in Japanese")
        << false << 1 << QString::fromUtf8("スケジュールを f.csv に保存しました（1 行）。");
}

void TestTranslation::countedTexts()
{
    QFETCH(bool, english);
    QFETCH(int, count);
    QFETCH(QString, text);

    const auto startup = start(english);
    QVERIFY(startup);
    // Context and source text must match the catalogue entry exactly, or the source comes back
    // untranslated. The count picks the plural form and replaces %n, then arg() fills %1: with -e
    // and 1, "(%n lines)" becomes "(1 line)". Without the plural forms it would read "(1 lines)".
    QCOMPARE(QCoreApplication::translate("Body", "Schedule saved to %1 (%n lines).", nullptr, count)
                 .arg(u"f.csv"_s),
             text);
}

// Creates the QApplication that the widgets need, which the guiless variant of this macro would
// not.
QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
