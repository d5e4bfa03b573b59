#include "app/startup.h"
#include "app/windowfont.h"

#include "core/configfile.h"
#include "core/optiontables.h"
#include "elements/xraydatabase.h"
#include "log/logarea.h"
#include "mainwindow/body.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QStringList capturedMessages;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    capturedMessages << msg;
    if (previousHandler)
        previousHandler(type, context, msg);
}

} // namespace

// Every test runs the start-up in-process from a fresh empty working directory.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void choosesConfigFile_data();
    void choosesConfigFile();
    void buildsTablesFromChosenFile();
    void translation_data();
    void translation();
    void noConfigShowsWindowAndExitsWhenClosed();
    void configurationLookedForAndSaid_data();
    void configurationLookedForAndSaid();
    void missingElementTableEndsStartup();
    void japaneseWindowFont_data();
    void japaneseWindowFont();
    void japaneseFontChoices();

private:
    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile f(m_dir->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write(content);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

void TestStartup::init()
{
    config.clear();
    xrayDataBase.clear();
    buildOptionTables(config);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestStartup::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

void TestStartup::choosesConfigFile_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("marker"); // MARK of the file read; empty when none was

    QTest::newRow("no option reads config.cfg") << QStringList() << u"config.cfg"_s << u"default"_s;
    QTest::newRow("-c") << QStringList{u"-c"_s, u"a.cfg"_s} << u"a.cfg"_s << u"a"_s;
    QTest::newRow("-config wins over -c")
        << QStringList{u"-c"_s, u"a.cfg"_s, u"-config"_s, u"b.cfg"_s} << u"b.cfg"_s << u"b"_s;
    QTest::newRow("-config wins when written first")
        << QStringList{u"-config"_s, u"b.cfg"_s, u"-c"_s, u"a.cfg"_s} << u"b.cfg"_s << u"b"_s;
    QTest::newRow("last -c wins") << QStringList{u"-c"_s, u"a.cfg"_s, u"-c"_s, u"b.cfg"_s}
                                  << u"b.cfg"_s << u"b"_s;
    QTest::newRow("-c last gives an empty name")
        << QStringList{u"-e"_s, u"-c"_s} << QString() << QString();
    QTest::newRow("bare -c after a named one")
        << QStringList{u"-c"_s, u"a.cfg"_s, u"-c"_s} << QString() << QString();
    QTest::newRow("-c followed by an option")
        << QStringList{u"-c"_s, u"-e"_s, u"a.cfg"_s} << QString() << QString();
    QTest::newRow("option names are case-sensitive")
        << QStringList{u"-C"_s, u"a.cfg"_s, u"-Config"_s, u"b.cfg"_s} << u"config.cfg"_s
        << u"default"_s;
    QTest::newRow("missing file: defaults")
        << QStringList{u"-c"_s, u"missing.cfg"_s} << u"missing.cfg"_s << QString();
    QTest::newRow("name with a blank")
        << QStringList{u"-c"_s, u"my beam.cfg"_s} << u"my beam.cfg"_s << u"blank"_s;
}

void TestStartup::choosesConfigFile()
{
    QFETCH(QStringList, options);
    QFETCH(QString, fileName);
    QFETCH(QString, marker);
    writeFile(u"config.cfg"_s, "MARK default\n");
    writeFile(u"a.cfg"_s, "MARK a\n");
    writeFile(u"b.cfg"_s, "MARK b\n");
    writeFile(u"my beam.cfg"_s, "MARK blank\n");

    Startup startup;
    QVERIFY(startup.run(QStringList{u"tolvane"_s} + options));
    QCOMPARE(startup.chosenConfigFile(), fileName);
    QCOMPARE(Startup::configFileName(config), fileName);
    QCOMPARE(config.value(u"MARK"_s), marker);
    QVERIFY(startup.window() && startup.window()->isVisible());
}

void TestStartup::buildsTablesFromChosenFile()
{
    writeFile(u"config.cfg"_s, "DARK wrong\n");
    writeFile(u"beam.cfg"_s, "DARK - auto\nDARK Y yes\nDARK N no\n");

    Startup startup;
    QVERIFY(startup.run({u"tolvane"_s, u"-c"_s, u"beam.cfg"_s}));
    // Both are filled by the time the window exists.
    QCOMPARE(darkChoices.labels, (QStringList{u"-"_s, u"Y"_s, u"N"_s}));
    QCOMPARE(xrayDataBase.atomBySymbol(u"Cu"_s).number, 29);
}

void TestStartup::translation_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("configFile");
    QTest::addColumn<bool>("translated");

    QTest::newRow("installed by default") << QStringList() << QByteArray() << true;
    QTest::newRow("-e option: English") << QStringList{u"-e"_s} << QByteArray() << false;
    QTest::newRow("-e line in the file: English") << QStringList() << "-e\n"_ba << false;
    QTest::newRow("-E is another option") << QStringList{u"-E"_s} << QByteArray() << true;
}

void TestStartup::translation()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, configFile);
    QFETCH(bool, translated);
    if (!configFile.isEmpty())
        writeFile(u"config.cfg"_s, configFile);

    {
        Startup startup;
        QVERIFY(startup.run(QStringList{u"tolvane"_s} + options, Startup::defaultElementTable(),
                            TST_CATALOGUE ""_L1));
        QCOMPARE(startup.translatorInstalled(), translated);
        QCOMPARE(QCoreApplication::translate("TestStartup", "English"),
                 translated ? u"日本語"_s : u"English"_s);
        // Qt's own buttons and dialogs speak the same language.
        QCOMPARE(startup.qtTranslatorInstalled(), translated);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel") != u"Cancel"_s,
                 translated);
    }
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
    // The translator leaves with the start-up that installed it.
    QCOMPARE(QCoreApplication::translate("TestStartup", "English"), u"English"_s);
}

void TestStartup::noConfigShowsWindowAndExitsWhenClosed()
{
    Startup startup;
    // The Japanese catalogue may or may not be compiled in: either way start-up goes on.
    QVERIFY(startup.run({u"tolvane"_s}));
    QCOMPARE(startup.chosenConfigFile(), u"config.cfg"_s);
    QWidget *window = startup.window();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    if (!startup.translatorInstalled())
        QCOMPARE(window->windowTitle(), u"Tolvane"_s);

    // Another top-level window must go when the main window is closed.
    QWidget other;
    other.show();

    QTimer::singleShot(0, window, &QWidget::close);
    // Only a safety net against a loop that never ends; the close above ends it at once.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(60000);
    const int rc = QApplication::exec();
    QCOMPARE(rc, 0);
    QVERIFY(!window->isVisible());
    QVERIFY(!other.isVisible());
}

// Started from the desktop menu, the working folder holds no config.cfg: the user's data folder
// and the installed copy are tried next. What was read, or where it was looked for, is in the
// log, and a failure opens the log window.
void TestStartup::configurationLookedForAndSaid_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("fileIn"); // "work", "user" or "" (none)
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("logged"); // a text the log must hold, "" for an empty log

    QTest::newRow("working folder first") << QStringList() << u"work"_s << true << QString();
    QTest::newRow("user's data folder next")
        << QStringList() << u"user"_s << true << u"Configuration read from"_s;
    QTest::newRow("nowhere") << QStringList() << QString() << false
                             << u"No configuration file found"_s;
    QTest::newRow("named file missing, no other tried")
        << QStringList{u"-c"_s, u"beam.cfg"_s} << u"user"_s << false
        << u"Can't read the configuration file"_s;
}

void TestStartup::configurationLookedForAndSaid()
{
    QFETCH(QStringList, options);
    QFETCH(QString, fileIn);
    QFETCH(bool, found);
    QFETCH(QString, logged);

    QTemporaryDir dataHome;
    QVERIFY(dataHome.isValid());
    // A home of its own too: an autosave left in another home would add its own log line.
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    qputenv("HOME", QFile::encodeName(dataHome.path()));
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", oldDataHome);
        qputenv("HOME", oldHome);
    });
    const QString userFile = dataHome.filePath(u"tolvane/config.cfg"_s);
    if (fileIn == u"work")
        writeFile(u"config.cfg"_s, "DARK - auto\n");
    if (fileIn == u"user") {
        QVERIFY(QDir().mkpath(QFileInfo(userFile).path()));
        QFile f(userFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write("DARK - auto\n");
    }

    Startup startup;
    QVERIFY(startup.run(QStringList{u"tolvane"_s, u"-e"_s} + options));
    QCOMPARE(startup.configFound(), found);
    QCOMPARE(darkChoices.labels, found ? QStringList{u"-"_s} : QStringList());
    if (fileIn == u"user" && found)
        QCOMPARE(startup.chosenConfigFile(), userFile);

    auto *body = qobject_cast<Body *>(startup.window());
    QVERIFY(body);
    auto *disp = body->logWindow()->findChild<QTextEdit *>(u"LogDisp"_s);
    QVERIFY(disp);
    const QString text = disp->toPlainText();
    if (logged.isEmpty()) {
        QVERIFY2(!text.contains(u"onfiguration"_s), qPrintable(text));
        return;
    }
    QVERIFY2(text.contains(logged), qPrintable(text));
    if (found)
        return;
    // Each place looked at is named, and the operator sees it without looking for it.
    for (const QString &place : startup.configPlaces())
        QVERIFY2(text.contains(QDir::toNativeSeparators(QFileInfo(place).absoluteFilePath())),
                 qPrintable(place + u" not in: "_s + text));
    QCOMPARE(startup.configPlaces().size(), options.isEmpty() ? 3 : 1);
    QVERIFY(body->logWindow()->isVisible());
    QTextCursor c(disp->document());
    c.setPosition(1);
    QCOMPARE(c.charFormat().foreground().color(), QColor(Qt::red));
}

void TestStartup::missingElementTableEndsStartup()
{
    QLoggingCategory::setFilterRules(u"tolvane.*=true"_s);
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
    const QString table = m_dir->filePath(u"no-such-table.txt"_s);

    Startup startup;
    const bool ok = startup.run({u"tolvane"_s}, table);
    qInstallMessageHandler(previousHandler);
    QLoggingCategory::setFilterRules(QString());

    QVERIFY(!ok);
    QCOMPARE(Startup::ElementTableExitCode, 1);
    const QString expected = u"Cannot open [%1]"_s.arg(table);
    QCOMPARE(startup.errorString(), expected);
    QVERIFY2(capturedMessages.contains(expected), qPrintable(capturedMessages.join(u'\n')));
    QVERIFY(!startup.window());
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

// A Japanese window draws its texts from one font that has Japanese glyphs, whatever the
// machine's locale; a font that has them already is kept, and English changes nothing.
void TestStartup::japaneseWindowFont_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("startFamily"); // the application's font before
    QTest::addColumn<QString>("family");      // the window's after; "" for the desktop's Japanese

    QTest::newRow("Japanese, a font without Japanese")
        << QStringList() << u"DejaVu Sans"_s << QString();
    QTest::newRow("Japanese, a Japanese font is kept")
        << QStringList() << u"IPAGothic"_s << u"IPAGothic"_s;
    QTest::newRow("English") << QStringList{u"-e"_s} << u"DejaVu Sans"_s << u"DejaVu Sans"_s;
}

void TestStartup::japaneseWindowFont()
{
    QFETCH(QStringList, options);
    QFETCH(QString, startFamily);
    QFETCH(QString, family);
    const WindowFont::Families desktop = WindowFont::sansSerifFor("ja");
    if (desktop.proportional.isEmpty() || !QFontDatabase::families().contains(startFamily))
        QSKIP("needs the fonts of fonts-ipafont-gothic and fonts-dejavu-core");
    // With fonts-ipafont-gothic alone the first is the fixed-pitch IPAGothic and the one taken
    // its proportional sibling IPAPGothic.
    QVERIFY2(QFontDatabase::writingSystems(desktop.first).contains(QFontDatabase::Japanese),
             qPrintable(desktop.first));
    QVERIFY2(!QFontDatabase::isFixedPitch(desktop.proportional), qPrintable(desktop.proportional));
    if (family.isEmpty())
        family = desktop.proportional;

    const QFont before = QApplication::font();
    QFont start = before;
    start.setFamily(startFamily);
    QApplication::setFont(start);
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    {
        Startup startup;
        QVERIFY(startup.run(QStringList{u"tolvane"_s} + options, Startup::defaultElementTable(),
                            TST_CATALOGUE ""_L1));
        const QFont shown = startup.window()->font();
        QCOMPARE(QFontInfo(shown).family(), family);
        QCOMPARE(shown.pointSizeF(), start.pointSizeF());
    }
    // The start-up gives the application its font back with its translators.
    QCOMPARE(QFontInfo(QApplication::font()).family(), startFamily);
}

// Where the only Japanese font is fixed-pitch, the Latin letters stay the desktop's and only
// what they lack comes from it; without any, nothing changes.
void TestStartup::japaneseFontChoices()
{
    if (!QFontDatabase::families().contains(u"IPAGothic"_s))
        QSKIP("needs the fonts of fonts-ipafont-gothic and fonts-dejavu-core");
    const QFont dejaVu(u"DejaVu Sans"_s, 9);
    QCOMPARE(WindowFont::forJapanese(dejaVu, {u"IPAGothic"_s, QString()}).families(),
             (QStringList{u"DejaVu Sans"_s, u"IPAGothic"_s}));
    QCOMPARE(WindowFont::forJapanese(dejaVu, {u"IPAGothic"_s, u"IPAPGothic"_s}).families(),
             QStringList{u"IPAPGothic"_s});
    QCOMPARE(WindowFont::forJapanese(dejaVu, {}), dejaVu);
    // A family Qt does not know as Japanese is not taken on fontconfig's word.
    QCOMPARE(WindowFont::forJapanese(dejaVu, {u"DejaVu Serif"_s, u"DejaVu Serif"_s}), dejaVu);
    // fontconfig always matches some font; one that lacks the language is no answer.
    const WindowFont::Families none = WindowFont::sansSerifFor("zz");
    QCOMPARE(none.first, QString());
    QCOMPARE(none.proportional, QString());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
