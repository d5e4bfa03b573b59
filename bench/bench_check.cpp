// "tolvane --check" of a 500-line schedule, the whole process, against a bare QCoreApplication
// process; both started the same way, the median of several runs each.
#include "figures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace {

// Starts a program and returns its wall time in milliseconds, from just before the start until its
// end is seen, so process creation counts too. A program that doesn't start, crashes or runs past
// 60 s gives -1; a timed-out child is killed when p is destroyed.
double runMs(const QString &program, const QStringList &args)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("check-500.csv"));
    QFile f(file);
    if (!dir.isValid() || !f.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    // Even i writes a quick line and odd i a step line, numbered from 1: i = 0 begins
    // "1,S1,,,q.dat" and i = 1 begins "2,S2,,,s.dat".
    for (int i = 0; i < 500; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const QByteArray rest =
            i % 2 ? QByteArray(",,,s.dat,Cu,K,-,-,-,Step,Trans,standard,XAFS,MyBlock.prm,1,4,eV\n")
                  : QByteArray(",,,q.dat,Zn,K,-,-,-,Quick,Trans,standard,XAFS\n");
        f.write(n + ",S" + n + rest);
    }
    // Closing flushes the buffered lines, so the child process reads the whole file.
    f.close();
    const int rounds = app.arguments().contains(QStringLiteral("--quick")) ? 3 : 9;
    std::vector<double> check, bare;
    const QStringList args{QStringLiteral("--check"), file, QStringLiteral("-c"),
                           QStringLiteral(TOLVANE_SOURCE_DIR "/config.cfg"), QStringLiteral("-e")};
    // The two programs take turns, so a slow spell of the machine falls on both medians.
    for (int r = 0; r < rounds; ++r) {
        check.push_back(runMs(QStringLiteral(TOLVANE_PROGRAM), args));
        bare.push_back(runMs(QStringLiteral(TOLVANE_BENCH_CHECK_BARE), {}));
        if (check.back() < 0 || bare.back() < 0)
            return 1;
    }
    const double c = Figures::median(check);
    const double b = Figures::median(bare);
    Figures::print("check_500_process", c, "ms");
    Figures::print("bare_qcoreapplication_process", b, "ms");
    Figures::ratio("check_500_vs_bare_process", b > 0 ? c / b : 0);
    return 0;
}
