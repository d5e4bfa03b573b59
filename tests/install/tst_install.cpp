#include "doclinks.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFiles_data();
    void installedFiles();
    void desktopEntryNamesInstalledFiles();
    void installedDocumentLinksResolve();
    void installedProgramStarts_data();
    void installedProgramStarts();

private:
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

    QTemporaryDir m_prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(
        QStringLiteral(TOLVANE_CMAKE_COMMAND),
        {u"--install"_s, QStringLiteral(TOLVANE_BUILD_DIR), u"--prefix"_s, m_prefix.path()});
    QVERIFY2(install.waitForFinished(240000), "cmake --install did not finish");
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
}

void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");

    QTest::newRow("program") << u"bin/tolvane"_s << true;
    QTest::newRow("window module") << u"lib/tolvane/tolvane-window.so"_s << false;
    QTest::newRow("relay server") << u"bin/orvel-relay"_s << true;
    QTest::newRow("simulated node") << u"bin/kandor-sim"_s << true;
    QTest::newRow("menu entry") << u"share/applications/tolvane.desktop"_s << false;
    QTest::newRow("icon") << u"share/icons/hicolor/scalable/apps/tolvane.svg"_s << false;
    QTest::newRow("example configuration") << u"share/tolvane/config.cfg"_s << false;
    QTest::newRow("sample schedule") << u"share/tolvane/sample-schedule.csv"_s << false;
    QTest::newRow("notification example") << u"share/tolvane/notify-example.sh"_s << true;
    QTest::newRow("readme") << u"share/doc/tolvane/README.md"_s << false;
    for (const char *doc : {"configuration", "schedule-files", "relay-protocol", "simulator",
                            "architecture", "user-guide"}) {
        const QString path = u"share/doc/tolvane/docs/"_s + QLatin1String(doc) + u".md"_s;
        QTest::newRow(qPrintable(path)) << path << false;
    }
    QTest::newRow("a screenshot") << u"share/doc/tolvane/docs/screenshots/main-window.png"_s
                                  << false;
}

void TestInstall::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);

    if (path.endsWith(u"user-guide.md"_s) &&
        !QFileInfo::exists(QStringLiteral(TOLVANE_SOURCE_DIR "/docs/user-guide.md")))
        QSKIP("the tree has no docs/user-guide.md yet");
    if (path.endsWith(u"sample-schedule.csv"_s) &&
        !QFileInfo::exists(QStringLiteral(TOLVANE_SOURCE_DIR "/examples/sample-schedule.csv")))
        QSKIP("the tree has no examples/sample-schedule.csv yet");

    const QFileInfo info(installed(path));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
}

// The installed README and documents link to each other and to their pictures as in the tree.
void TestInstall::installedDocumentLinksResolve()
{
    QStringList checked;
    const QStringList broken = brokenDocLinks(installed(u"share/doc/tolvane"_s), &checked);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    QVERIFY2(checked.filter(u"README.md: docs/"_s).size() >= 5, qPrintable(checked.join(u'\n')));
}

// A renamed program or icon leaves the menu entry pointing at nothing.
void TestInstall::desktopEntryNamesInstalledFiles()
{
    QSettings entry(installed(u"share/applications/tolvane.desktop"_s), QSettings::IniFormat);
    entry.beginGroup(u"Desktop Entry"_s);
    QCOMPARE(entry.value(u"Type"_s).toString(), u"Application"_s);
    const QString exec = entry.value(u"Exec"_s).toString().section(u' ', 0, 0);
    QVERIFY(!exec.isEmpty());
    QVERIFY2(QFileInfo(installed(u"bin/"_s + exec)).isExecutable(), qPrintable(exec));
    const QString icon = entry.value(u"Icon"_s).toString();
    QVERIFY2(
        QFileInfo::exists(installed(u"share/icons/hicolor/scalable/apps/"_s + icon + u".svg"_s)),
        qPrintable(icon));
}

// The installed program, started offscreen from an unrelated folder, opens the configuration it
// is pointed at; a missing one is reported, so the check can tell the two apart.
void TestInstall::installedProgramStarts_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<bool>("found");

    QTest::newRow("installed example configuration") << u"share/tolvane/config.cfg"_s << true;
    QTest::newRow("missing configuration") << u"share/tolvane/no-such.cfg"_s << false;
    // As the menu entry starts it: no -c, a working folder without config.cfg.
    QTest::newRow("no option: the installed copy") << QString() << true;
    // The same with the installed copy gone: the window's log names the places looked at (the
    // red line itself is checked in-process by tst_startup).
    QTest::newRow("no option, no installed copy") << QString() << false;
}

void TestInstall::installedProgramStarts()
{
    QFETCH(QString, configuration);
    QFETCH(bool, found);

    QTemporaryDir work; // the program writes its relay history here
    QVERIFY(work.isValid());
    const QString configPath =
        installed(configuration.isEmpty() ? u"share/tolvane/config.cfg"_s : configuration);
    const bool searched = configuration.isEmpty();
    const QString away = configPath + u".away"_s;
    if (searched && !found)
        QVERIFY(QFile::rename(configPath, away));
    const auto restore = qScopeGuard([&] {
        if (searched && !found)
            QFile::rename(away, configPath);
    });

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // No configuration of the user's own in the way of the installed one.
    env.insert(u"HOME"_s, work.path());
    env.insert(u"XDG_DATA_HOME"_s, work.filePath(u"data"_s));
    env.insert(u"QT_LOGGING_RULES"_s,
               u"*.debug=false;tolvane.app.debug=true;tolvane.config.debug=true"_s);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(work.path());
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(installed(u"bin/tolvane"_s),
                  configuration.isEmpty() ? QStringList() : QStringList{u"-c"_s, configPath});
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));

    // Start-up reports the configuration and the catalogue once both are dealt with, and the
    // places looked at once the window shows that nothing was found.
    QByteArray err;
    const QByteArray marker =
        searched && !found ? "no configuration found, looked for" : "configuration ";
    for (int i = 0; i < 120 && !err.contains(marker) && program.state() == QProcess::Running; ++i) {
        program.waitForReadyRead(500);
        err += program.readAllStandardError();
    }
    err += program.readAllStandardError();
    QVERIFY2(err.contains(marker), err.constData());
    QVERIFY2(err.contains(QDir::cleanPath(configPath).toUtf8()), err.constData());
    QVERIFY2(err.contains("translation installed"), err.constData());
    // Without -c the working folder is tried first, and fails, before the installed copy.
    if (!configuration.isEmpty())
        QCOMPARE(err.contains("Can't open config file"), !found);

    // Still running: the window is up and waits for the operator.
    QVERIFY2(program.state() == QProcess::Running, err.constData());
    program.terminate();
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(30000);
    }
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
