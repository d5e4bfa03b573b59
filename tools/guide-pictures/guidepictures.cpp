// guide-pictures OUT_DIR CONFIG SCHEDULE [-e]: the pictures of docs/user-guide.md that show
// parts of the main window (one schedule line in each of its colours, the status panel, the
// log window, the pre-run report, the cut buffer, the relay strip, a prompt), taken from the
// real window on Qt's offscreen platform. Japanese unless -e; the Japanese pictures get "-ja"
// in their names. scripts/screenshots runs it in both languages.

#include "app/startup.h"
#include "exec/exec.h"
#include "exec/execctrl.h"
#include "exec/prompter.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

QString outDir;
QString suffix;
int failures = 0;

// Lets layouts, polish and the deferred refreshes of the window run.
void settle(int ms = 300)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void save(QWidget *w, const QString &name, const QRect &part = QRect())
{
    const QString path = QDir(outDir).filePath(QStringLiteral("guide-%1%2.png").arg(name, suffix));
    if (!w) {
        QTextStream(stderr) << "guide-pictures: nothing to show for " << name << '\n';
        ++failures;
        return;
    }
    settle(100);
    const QPixmap picture = w->grab(part.isValid() ? part : QRect(QPoint(0, 0), w->size()));
    if (!picture.save(path)) {
        QTextStream(stderr) << "guide-pictures: can't write " << path << '\n';
        ++failures;
    }
}

QWidget *topLevelOf(const char *className)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->inherits(className))
            return w;
    }
    return nullptr;
}

void click(QObject *scope, const char *name)
{
    if (auto *b = scope ? scope->findChild<QAbstractButton *>(QLatin1String(name)) : nullptr)
        b->click();
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        QTextStream(stderr) << "usage: guide-pictures OUT_DIR CONFIG SCHEDULE [-e]\n";
        return 2;
    }
    outDir = QFileInfo(args.at(1)).absoluteFilePath();
    const bool english = args.contains(QStringLiteral("-e"));
    suffix = english ? QString() : QStringLiteral("-ja");

    // The given configuration without the connection attempt: the pictures show the window as
    // it is before Connect, and no relay that happens to listen can change them.
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const QString config = work.filePath(QStringLiteral("config.cfg"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream(&file) << "INCLUDE \"" << QFileInfo(args.at(2)).absoluteFilePath()
                       << "\"\nCONNECT_TO_ORVEL 0\n";
    file.close();

    // The schedule's folder is the working folder: the log file's name shows it.
    const QString schedule = QFileInfo(args.at(3)).absoluteFilePath();
    if (!QDir::setCurrent(QFileInfo(schedule).absolutePath()))
        return 1;
    QStringList programArgs{QStringLiteral("tolvane"), QStringLiteral("-c"), config,
                            QStringLiteral("-load"), schedule};
    if (english)
        programArgs << QStringLiteral("-e");
    Startup startup;
    if (!startup.run(programArgs))
        return 1;
    auto *body = qobject_cast<Body *>(startup.window());
    if (!body)
        return 1;
    body->resize(1316, 859);
    settle(800);

    const QList<ScheduleLine *> &lines = body->schedule();
    if (lines.size() < 5) {
        QTextStream(stderr) << "guide-pictures: the schedule has " << lines.size()
                            << " lines, 5 expected\n";
        return 1;
    }
    Exec *exec = body->executor();
    exec->setTargetIsReady(true);

    // The top of the window: run bar, file bar, edit bar.
    if (auto *scroll = body->findChild<QScrollArea *>(QStringLiteral("MainScroll")))
        save(body, QStringLiteral("window-top"), QRect(0, 0, body->width(), scroll->y()));

    // One line as loaded, then with errors and warnings (a new line, checked).
    save(body->editorOf(lines.at(2)), QStringLiteral("line"));
    body->newAtBottom();
    settle();
    // As the operator leaves it: the holder and the sample not yet typed.
    ScheduleEdit *added = body->editorOf(body->schedule().constLast());
    if (auto *sample = added->findChild<QLineEdit *>(QStringLiteral("SampleId")))
        sample->clear();
    added->checkValues();
    save(added, QStringLiteral("line-errors"));

    // The colours the run gives a line.
    body->noticedExecuting(0);
    body->noticedCurrentExecStage(exec->stageName(Exec::Stage::LineEnd));
    exec->setInXafsMeas(true);
    save(body->editorOf(lines.at(0)), QStringLiteral("line-running"));
    save(exec->ctrl(), QStringLiteral("status-panel"));
    body->noticedExecFinished(true);
    save(body->editorOf(lines.at(0)), QStringLiteral("line-finished"));
    body->noticedExecuting(1);
    body->noticedExecFinished(false);
    save(body->editorOf(lines.at(1)), QStringLiteral("line-failed"));
    exec->setInXafsMeas(false);

    // The pre-run report and the log it leaves.
    click(body, "Check");
    save(topLevelOf("PreRunReport"), QStringLiteral("pre-run-report"));

    // A prompt, as the run raises one before a change of the ion-chamber gases.
    body->prompts()->addPrompt(
        QCoreApplication::translate("Exec", "ICGases Changing.\nThe Target Edge is changing "
                                            "(from %1-%2 to %3-%4).\nDo any action for "
                                            "that.\nThen Click Ok.")
            .arg(QStringLiteral("Cu"), QStringLiteral("K"), QStringLiteral("Zn"),
                 QStringLiteral("K")),
        ICGases);
    settle();
    save(topLevelOf("Prompter"), QStringLiteral("prompt"));

    // The cut buffer after "Cut" on line 4, pressed in the line's own strip.
    click(body->editorOf(lines.at(3)), "Cut");
    click(body, "ShowCutBuffer");
    save(body->cutBufferWindow(), QStringLiteral("cut-buffer"));

    // The relay strip and the log window.
    click(body, "ShowOrvelStat");
    save(body->findChild<QWidget *>(QStringLiteral("frame_4")), QStringLiteral("relay-strip"));
    body->showLogWindow();
    settle();
    save(body->logWindow(), QStringLiteral("log"));

    return failures == 0 ? 0 : 1;
}
