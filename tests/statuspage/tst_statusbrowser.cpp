// The status page in a real browser (headless Chromium driven through chromedriver) while the
// whole program runs a schedule against the relay and the simulated node. The browser side
// is browser_check.py; it also takes the page's pictures at desktop and phone widths.

#include "beamline.h"
#include "drillsupport.h"

#include "mainwindow/body.h"
#include "mainwindow/statuspagelink.h"
#include "statuspage/statusserver.h"
#include "statuspage/statussnapshot.h"

#include <QApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

const QByteArray token = "browser-check-token-0123456789";
const QString hostile = QStringLiteral("<img src=x onerror=alert(1)>");

// Line 1 is short, so that the pictures show a line done and the hostile one running.
const QByteArray schedule =
    "1,Cu-foil,Cu foil 5 um,,b-1.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,20,1,eV,"
    "R-300,4665,0.300107\n"
    "2," +
    hostile.toUtf8() +
    ",hostile name,,b-2.dat,Cu,K,-,-,-,Quick,Trans,standard,XAFS,MyBlock.prm,600,1,eV,"
    "R-300,4665,0.300107\n"
    "3,CuO-pellet,CuO,Cu-foil,b-3.dat,Cu,K,N,-,-,Step,Fluo,user,XAFS,MyBlock.prm,\"1,2,1\",3,eV,"
    "8779,20,9,8959,60,1.16667,9029,30,15\n"
    "4,Zn-foil,Zn foil 10 um,,b-4.dat,Zn,K,Y,-,-,Quick,Trans,standard,XANES,MyBlock.prm,120,1,"
    "eV,R-300,2666,0.300113\n";

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

class TestStatusBrowser : public QObject
{
    Q_OBJECT

private slots:
    void pageInABrowserDuringARun();

private:
    void runBrowserCheck(const QStringList &args);
};

void TestStatusBrowser::runBrowserCheck(const QStringList &args)
{
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(TOLVANE_SOURCE_DIR "/tests/statuspage/browser_check.py")} +
            args);
    QVERIFY2(browser.waitForStarted(), qPrintable(browser.errorString()));
    // The program serves the page meanwhile: the event loop must go on.
    const bool ended =
        QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 150000);
    const QString output = QString::fromUtf8(browser.readAll());
    if (!ended) {
        browser.kill();
        browser.waitForFinished();
    }
    qInfo().noquote() << output;
    QVERIFY2(ended, "the browser check did not end");
    QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
    QVERIFY2(browser.exitCode() == 0, qPrintable(output.right(3000)));
    QVERIFY(output.contains(QLatin1String("all checks passed")));
}

void TestStatusBrowser::pageInABrowserDuringARun()
{
    QTemporaryDir dir;
    const QString tokenFile = dir.filePath(QStringLiteral("token"));
    QVERIFY(Drill::writePrivateFile(tokenFile, token + '\n'));
    const quint16 port = freePort();

    Beamline line;
    line.setExtraConfig(QStringLiteral("STATUS_HTTP_PORT %1\nSTATUS_HTTP_TOKEN_FILE \"%2\"\n")
                            .arg(port)
                            .arg(tokenFile)
                            .toUtf8());
    QVERIFY2(line.setUp(schedule, {QStringLiteral("--time-scale"), QStringLiteral("0.2")}),
             qPrintable(line.error()));
    StatusPageLink *page = line.body()->statusPage();
    QVERIFY(page->server());

    line.press("Go");
    QVERIFY2(QTest::qWaitFor([&] { return page->snapshot()->current().number == 2; }, 60000),
             qPrintable(line.diagnostics()));

    const QString shots = qEnvironmentVariableIsSet("TOLVANE_SCREENSHOT_DIR")
                              ? qEnvironmentVariable("TOLVANE_SCREENSHOT_DIR")
                              : QStringLiteral(TOLVANE_SHOT_DIR);
    const QString url =
        QStringLiteral("http://127.0.0.1:%1/?token=%2").arg(port).arg(QString::fromLatin1(token));
    runBrowserCheck({url, hostile, QStringLiteral("4"), shots});
    if (QTest::currentTestFailed())
        return;

    // The program in Japanese, as it starts without -e: the page follows.
    QTranslator japanese;
    QVERIFY(japanese.load(QStringLiteral(":/tolvane_ja_JP")));
    QCoreApplication::installTranslator(&japanese);
    runBrowserCheck({url, hostile, QStringLiteral("4"), shots, QStringLiteral("ja")});
    QCoreApplication::removeTranslator(&japanese);
    if (QTest::currentTestFailed())
        return;

    line.press("Stop");
}

DRILL_MAIN(TestStatusBrowser)
#include "tst_statusbrowser.moc"
