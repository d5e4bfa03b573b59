/*
 * Checks that the main window fits a small screen and that its controls stay visible and readable,
 * in English and Japanese. main() describes two virtual screens to Qt's offscreen platform,
 * initTestCase() fills the global config, and each data row then builds its own Body on one of the
 * screens. The config and option tables are shared by the rows, while the window and translator
 * are undone in cleanup().
 */
#include "core/configfile.h"
#include "core/optiontables.h"
#include "mainwindow/body.h"

#include "testfixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two screens side by side: a laptop's and one with room for the window's own size.
const char screens[] = R"({
    "screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1280, "height": 800,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "large", "x": 1280, "y": 0, "width": 1600, "height": 1000,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]
})";

// Returns null when no screen has the name; initTestCase() checks both names first, so the rows
// can use the result directly.
QScreen *screenNamed(const QString &name)
{
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->name() == name)
            return s;
    }
    return nullptr;
}

} // namespace

class tst_SmallScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowOpensWithinTheScreen_data();
    void windowOpensWithinTheScreen();

private:
    QTemporaryDir m_dir;
    QTranslator m_translator;
    std::unique_ptr<Body> m_body;
};

void tst_SmallScreen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(screenNamed(u"small"_s) && screenNamed(u"large"_s), "offscreen screens not set up");
    QVERIFY(testsupport::loadElementTable());
    config.clear();
    QVERIFY(config.readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg")));
    QFile cfg(m_dir.filePath(u"window.cfg"_s));
    QVERIFY(cfg.open(QIODevice::WriteOnly | QIODevice::Text));
    // Read on top of the source tree's config.cfg, with no clear() between, so the settings of
    // both files are loaded before the option tables are built from them.
    cfg.write(u"CONNECT_TO_ORVEL 0\nCSV_FILE_LOCATION \"%1\"\n"_s.arg(m_dir.path()).toUtf8());
    cfg.close();
    QVERIFY(config.readFile(cfg.fileName()));
    buildOptionTables(config);
}

void tst_SmallScreen::cleanup()
{
    // The window goes before the translator is removed, so it gets no language change on its way
    // out. Running here, after each row, this also covers a row that stopped at a failed check.
    m_body.reset();
    QCoreApplication::removeTranslator(&m_translator);
}

void tst_SmallScreen::windowOpensWithinTheScreen_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("screen");
    // A default QSize is -1 by -1 and so not valid, which is how the test tells the two cases
    // apart.
    QTest::addColumn<QSize>("size"); // empty: whatever fits the screen
    QTest::newRow("English, 1280x800") << u"en"_s << u"small"_s << QSize();
    QTest::newRow("Japanese, 1280x800") << u"ja"_s << u"small"_s << QSize();
    QTest::newRow("Japanese, 1600x1000: its own size") << u"ja"_s << u"large"_s << QSize(1316, 859);
}

// The window opens inside the screen's available area (with room for the window manager's
// frame), and every control the operator works with lies inside the window.
void tst_SmallScreen::windowOpensWithinTheScreen()
{
    QFETCH(QString, language);
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    if (language == u"ja"_s) {
        // Installed before the Body is built, so that texts translated during its construction are
        // already Japanese.
        QVERIFY(m_translator.load(u":/tolvane_ja_JP"_s));
        QVERIFY(QCoreApplication::installTranslator(&m_translator));
    }
    QScreen *target = screenNamed(screen);
    m_body = std::make_unique<Body>();
    for (int i = 0; i < 8; ++i) // a schedule longer than the list
        m_body->newAtBottom();
    m_body->setScreen(target);
    // Global coordinates: the large screen begins at x = 1280, so the window has to be moved there
    // and not to 0,0.
    m_body->move(target->availableGeometry().topLeft());
    m_body->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_body.get()));

    const QRect available = target->availableGeometry();
    // The client area without a frame, in global coordinates like the available area it is
    // compared with.
    const QRect window(m_body->mapToGlobal(QPoint(0, 0)), m_body->size());
    QVERIFY2(available.contains(window),
             qPrintable(u"window %1,%2 %3x%4 on %5x%6 (smallest %7x%8)"_s.arg(window.x())
                            .arg(window.y())
                            .arg(window.width())
                            .arg(window.height())
                            .arg(available.width())
                            .arg(available.height())
                            .arg(m_body->minimumSizeHint().width())
                            .arg(m_body->minimumSizeHint().height())));
    // Without a size of its own to match, the window must leave at least 40 pixels of height free:
    // at most 760 where 800 are available.
    if (size.isValid())
        QCOMPARE(m_body->size(), size);
    else
        QVERIFY(window.height() <= available.height() - 40);

    // These are object names, looked up at any depth below the window; renaming a widget there
    // makes its check fail here.
    for (const char *name :
         {"Go", "Stop", "Resume", "LoadSchedule", "SaveSchedule", "Check", "NewAtTop",
          "NewAtBottom", "ComeBack", "Clear", "ShowLog", "ShowOrvelStat", "ShowCutBuffer",
          "RunEstimate", "ErrMsg", "ErrRemoteMsg", "StageName"}) {
        auto *w = m_body->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w, name);
        QVERIFY2(w->isVisible(), name);
        // Mapped into the window's coordinates, because a widget's own position is relative to its
        // direct parent.
        const QRect r(w->mapTo(m_body.get(), QPoint(0, 0)), w->size());
        // The size check catches a control that lies inside the window but was squeezed to almost
        // nothing.
        QVERIFY2(m_body->rect().contains(r) && r.width() > 8 && r.height() > 8,
                 qPrintable(u"%1 at %2,%3 %4x%5"_s.arg(QLatin1String(name))
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())));
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            // A button narrower than its text would cut it off, which a longer translation can
            // cause.
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()),
                     qPrintable(b->text()));
        }
    }
}

// Written out in place of a QTEST_MAIN macro, since the screen file and the platform variable must
// be ready when QApplication is constructed. The folder is declared before the application and so
// outlives it, and the test object is destroyed while the application still exists.
int main(int argc, char **argv)
{
    // The screens are the platform's: set before the application exists.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"screens.json"_s);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(screens) < 0)
        return 1;
    f.close();
    qputenv("QT_QPA_PLATFORM", (u"offscreen:configfile="_s + file).toLocal8Bit());
    QApplication app(argc, argv);
    tst_SmallScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
