// Executor overhead per schedule line, running the main window against orvel-relay and
// kandor-sim with zero delays, against the tick-bound minimum: the ticks a line needs (those
// that do work) times the 10 ms tick.
#include "benchenv.h"
#include "figures.h"

#include "exec/exec.h"
#include "mainwindow/body.h"
#include "relay/orvel.h"
#include "schedule/csv.h"
#include "schedule/scheduleedit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <vector>

namespace {

// True only when the file opened and took every byte. The file is closed on return, before a child
// process reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Same element and edge on every line, so only the first line prompts; each line has its own
// holder, so every line moves the sample holder as a real schedule does.
bool writeSchedule(const QString &path, int lines)
{
    // A default line supplies the fields, so the file follows whatever layout ScheduleEdit writes;
    // only columns 0, 1 and 4 change from line to line.
    ScheduleEdit proto;
    const QStringList fields = proto.toStringList();
    QFile f(path);
    if (fields.size() < 18 || !f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    Csv csv;
    for (int i = 0; i < lines; ++i) {
        // Numbers start at 1 and are padded with zeros: i = 0 gives "1", "S001" and "Cu-0001.dat".
        QStringList r = fields;
        r[0] = QString::number(i + 1);
        r[1] = QStringLiteral("S%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        r[4] = QStringLiteral("Cu-%1.dat").arg(i + 1, 4, 10, QLatin1Char('0'));
        csv.writeCsvLine(out, r);
    }
    // Text still in the stream's buffer could not show up as a file error, so the flush has to
    // come before the check.
    out.flush();
    return f.error() == QFile::NoError;
}

// Polls cond about every 5 ms and runs the event loop in between, so sockets, child processes and
// the window go on working while it waits. The condition is tested before the time, so one that
// already holds returns true at once, and the wait can overrun ms by one pass.
bool waitFor(const std::function<bool()> &cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Our own child processes, ended by their handles when the benchmark ends.
class Children
{
public:
    ~Children()
    {
        // Each child gets 5 s to end by itself before it is killed. The list also holds processes
        // that never started, and those only need deleting.
        for (QProcess *p : m_procs) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
            delete p;
        }
    }
    // Returns null when the program doesn't start within 10 s. The process is listed before that
    // is known, so it is freed either way, and callers must not delete the pointer.
    QProcess *start(const QString &program, const QStringList &args)
    {
        auto *p = new QProcess;
        m_procs.push_back(p);
        p->start(program, args);
        return p->waitForStarted(10000) ? p : nullptr;
    }

private:
    std::vector<QProcess *> m_procs;
};

// A negative msPerLine marks a run that failed; main tests for it before using either figure.
struct Run
{
    double msPerLine = -1;
    double ticksPerLine = 0;
};

// Runs the loaded schedule once and averages over all lines but the first. The clock starts when
// index 1, the second line, is reported as running, which leaves the first line's set-up and
// prompts out. It needs at least two lines, which main checks.
Run runSchedule(Body &body, int lines)
{
    Exec *exec = body.executor();
    QEventLoop loop;
    QElapsedTimer clock;
    bool measuring = false;
    int ticks = 0;
    qint64 ns = -1;
    bool ok = false;
    QList<QMetaObject::Connection> cs;
    const bool trace = qEnvironmentVariableIntValue("BENCH_TRACE") == 1;
    cs << QObject::connect(exec, &Exec::executing, &loop, [&](int idx) {
        if (trace && measuring)
            Figures::note(std::to_string(clock.elapsed()) + " ms line " + std::to_string(idx) +
                          " shown as running");
        if (idx == 1) {
            measuring = true;
            clock.start();
        }
    });
    // BENCH_TRACE=1: when each working tick of the measured lines ran, to see what waits.
    cs << QObject::connect(exec, &Exec::currentStage, &loop, [&](const QString &stage) {
        // Stage reports count as working ticks only after the clock has started and while the
        // executor runs.
        if (measuring && exec->running()) {
            ++ticks;
            if (trace)
                Figures::note(std::to_string(clock.elapsed()) + " ms " + stage.toStdString());
        }
    });
    cs << QObject::connect(exec, &Exec::finished, &loop, [&](bool f) {
        // A run that finishes without reaching the second line has no start time, so it keeps ns
        // at -1 and is reported as failed.
        ns = measuring ? clock.nsecsElapsed() : -1;
        ok = f;
        loop.quit();
    });
    // Gives up after five minutes; ok is then still false, so the default, failed Run is returned.
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    body.startMeas();
    // If the start was refused or the run ended inside startMeas, finished can't quit a loop that
    // isn't running yet, and exec would sit until the timeout.
    if (exec->running())
        loop.exec();
    // The slots hold references to locals of this function, while the executor lives on into the
    // next round, so they are disconnected before the locals go.
    for (const auto &c : std::as_const(cs))
        QObject::disconnect(c);
    Run r;
    if (!ok || ns < 0)
        return r;
    // With 30 lines the divisor is 29: 2.9 s of measured time gives 100 ms per line.
    r.msPerLine = double(ns) / 1e6 / (lines - 1);
    r.ticksPerLine = double(ticks) / (lines - 1);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which loads its platform plugin as it is constructed.
    BenchEnv::choosePlatform();
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    // toInt gives 0 for text that isn't a number, so such arguments end here too.
    if (lines < 2 || rounds < 1) {
        Figures::note("usage: bench_exec [lines 30] [rounds 3]");
        return 2;
    }

    QTemporaryDir dir;
    const QString keys = dir.filePath(QStringLiteral("keys"));
    const QString data = dir.filePath(QStringLiteral("data"));
    // The conditions run from left to right, so the folders exist before the key files are written
    // into them.
    if (!dir.isValid() || !QDir().mkpath(keys) || !QDir().mkpath(data) ||
        !writeFile(keys + QStringLiteral("/Belvin.key"), "bench-belvin\n") ||
        !writeFile(keys + QStringLiteral("/Kandor.key"), "bench-kandor\n")) {
        Figures::note("can't prepare the key folder");
        return 1;
    }

    // Declared after app and dir, so it is destroyed before them: the child processes end before
    // their keys and data folders are removed. Body comes later still and is gone before the relay
    // stops.
    Children children;
    // Port 0 lets the system pick a free port, so a relay already running on this machine doesn't
    // get in the way.
    QProcess *relay = children.start(
        QStringLiteral(TOLVANE_ORVEL_RELAY),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--keys"), keys});
    if (!relay) {
        Figures::note("orvel-relay did not start");
        return 1;
    }
    // The relay names the port it chose on its log channel.
    static const QRegularExpression listening(QStringLiteral("listening on [0-9.]+:(\\d+)"));
    // Each read hands over only new output, so the pieces are collected here and the pattern is
    // matched against the whole log.
    QString relayLog;
    int port = 0;
    waitFor(
        [&] {
            relayLog += QString::fromLocal8Bit(relay->readAllStandardError());
            const QRegularExpressionMatch m = listening.match(relayLog);
            port = m.hasMatch() ? m.captured(1).toInt() : 0;
            // A relay that has exited also ends the wait; port is then 0 and the log is printed as
            // the reason.
            return port > 0 || relay->state() == QProcess::NotRunning;
        },
        10000);
    if (port <= 0) {
        Figures::note("orvel-relay gave no port: " + relayLog.toStdString());
        return 1;
    }
    if (!children.start(QStringLiteral(TOLVANE_KANDOR_SIM),
                        {QStringLiteral("--port"), QString::number(port), QStringLiteral("--key"),
                         keys + QStringLiteral("/Kandor.key"), QStringLiteral("--time-scale"),
                         QStringLiteral("0"), QStringLiteral("--data-dir"), data})) {
        Figures::note("kandor-sim did not start");
        return 1;
    }

    QString error;
    const QString q = QStringLiteral("\"%1\"");
    if (!BenchEnv::loadTables(
            dir.path(),
            {QStringLiteral("ORVEL_IP 127.0.0.1"), QStringLiteral("ORVEL_PORT %1").arg(port),
             QStringLiteral("NAME_ON_ORVEL Belvin"),
             QStringLiteral("KEY_ON_ORVEL ") + q.arg(keys + QStringLiteral("/Belvin.key")),
             QStringLiteral("TARGET_NAME_ON_ORVEL Kandor"), QStringLiteral("CONNECT_TO_ORVEL 1"),
             QStringLiteral("CSV_FILE_LOCATION ") + q.arg(dir.path()),
             QStringLiteral("ROOT_DIR ") + q.arg(dir.path())},
            &error)) {
        Figures::note(error.toStdString());
        return 1;
    }
    // The relay client keeps its host history in the working directory.
    QDir::setCurrent(dir.path());

    const QString schedule = dir.filePath(QStringLiteral("schedule.csv"));
    if (!writeSchedule(schedule, lines)) {
        Figures::note("can't write the schedule");
        return 1;
    }
    Body body;
    body.show();
    // Both conditions matter: the window must be on the relay, and the executor must have its
    // target ready before a run can start.
    if (!waitFor([&] { return body.relay()->isConnected() && body.executor()->isTargetReady(); },
                 30000)) {
        Figures::note("the main window did not find Kandor on the relay");
        return 1;
    }
    body.scheduleFileSelected(schedule);
    // Lets the work queued by the load finish before the lines are counted.
    BenchEnv::waitIdle();
    if (body.schedule().size() != lines) {
        Figures::note("the schedule did not load");
        return 1;
    }
    // The operator acknowledges every set-up prompt at once.
    Exec *exec = body.executor();
    QObject::connect(exec, &Exec::newPrompt, exec, [exec](const QString &, PromptType t) {
        // The answer is queued, not given inside the signal, so the executor returns from emitting
        // the prompt before noticedPromptOk calls into it.
        QTimer::singleShot(0, exec, [exec, t] { exec->noticedPromptOk(t); });
    });

    std::vector<double> ms, ticks;
    // All rounds use the same window and the same loaded schedule. One failed round ends the
    // benchmark without printing figures.
    for (int r = 0; r < rounds; ++r) {
        const Run run = runSchedule(body, lines);
        if (run.msPerLine < 0) {
            Figures::note("the run did not finish well");
            return 1;
        }
        ms.push_back(run.msPerLine);
        ticks.push_back(run.ticksPerLine);
    }
    const double perLine = Figures::median(ms);
    const double tickCount = Figures::median(ticks);
    // A tick is 10 ms, so 12 working ticks set a floor of 120 ms; a measured 150 ms per line would
    // then give a ratio of 1.25.
    const double minimum = tickCount * 10.0;
    Figures::print("exec_time_per_line", perLine, "ms");
    Figures::print("exec_working_ticks_per_line", tickCount, "ticks");
    Figures::print("exec_tick_bound_minimum_per_line", minimum, "ms");
    Figures::ratio("exec_time_per_line_vs_minimum", minimum > 0 ? perLine / minimum : 0);
    return 0;
}
