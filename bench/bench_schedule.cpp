// Loading a schedule of N lines from CSV into the main window, until the window is idle again,
// against reading and splitting the same file with readCsvLine alone. With "--memory" it
// instead reports the memory of a loaded 500-line schedule per line, against the process with
// an empty schedule (run it in a process of its own).
#include "benchenv.h"
#include "figures.h"

#include "mainwindow/body.h"
#include "schedule/csv.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A realistic mix, in turn: quick lines, step lines with the three- and four-block standard
// layouts, step lines with hand-made blocks, lines whose blocks come from a block file.
bool writeSchedule(const QString &path, int lines, const QString &blockFile)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    Csv csv;
    for (int i = 0; i < lines; ++i) {
        const QString holder = QString::number(i % 40 + 1);
        const QString sample = QStringLiteral("S%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        const QString comment = QStringLiteral("Cu foil, batch %1").arg(i / 40 + 1);
        const QString data = QStringLiteral("Cu-%1.dat").arg(i + 1, 4, 10, QLatin1Char('0'));
        const QString elm = i % 3 == 0 ? QStringLiteral("Zn") : QStringLiteral("Cu");
        QStringList r{holder,
                      sample,
                      comment,
                      QString(),
                      data,
                      elm,
                      QStringLiteral("K"),
                      QStringLiteral("-"),
                      QStringLiteral("-"),
                      QStringLiteral("-")};
        switch (i % 5) {
        case 0: // quick, standard
            r << QStringLiteral("Quick") << QStringLiteral("Trans") << QStringLiteral("standard")
              << QStringLiteral("XAFS") << QStringLiteral("MyBlock.prm") << QStringLiteral("300")
              << QStringLiteral("1") << QStringLiteral("eV") << QStringLiteral("R-300")
              << QStringLiteral("4665") << QStringLiteral("0.300107") << QStringLiteral("R1100");
            break;
        case 1: // step, three standard blocks
            r << QStringLiteral("Step") << QStringLiteral("Trans") << QStringLiteral("standard")
              << QStringLiteral("XANES") << QStringLiteral("MyBlock.prm") << QStringLiteral("1")
              << QStringLiteral("3") << QStringLiteral("eV") << QStringLiteral("R-300")
              << QStringLiteral("40") << QStringLiteral("6.5") << QStringLiteral("R-40")
              << QStringLiteral("300") << QStringLiteral("0.3") << QStringLiteral("R50")
              << QStringLiteral("45") << QStringLiteral("10") << QStringLiteral("R500");
            break;
        case 2: // step, four standard blocks, fluorescence
            r << QStringLiteral("Step") << QStringLiteral("Fluo") << QStringLiteral("standard")
              << QStringLiteral("XAFS") << QStringLiteral("MyBlock.prm")
              << QStringLiteral("1, 1, 2, 4") << QStringLiteral("4") << QStringLiteral("eV")
              << QStringLiteral("R-300") << QStringLiteral("40") << QStringLiteral("6.5")
              << QStringLiteral("R-40") << QStringLiteral("300") << QStringLiteral("0.3")
              << QStringLiteral("R50") << QStringLiteral("180") << QStringLiteral("2.5")
              << QStringLiteral("R500") << QStringLiteral("100") << QStringLiteral("6")
              << QStringLiteral("R1100");
            break;
        case 3: // step, hand-made blocks in keV
            r << QStringLiteral("Step") << QStringLiteral("Trans") << QStringLiteral("user")
              << QStringLiteral("XAFS") << QStringLiteral("MyBlock.prm") << QStringLiteral("2, 5")
              << QStringLiteral("2") << QStringLiteral("keV") << QStringLiteral("R-0.2")
              << QStringLiteral("30") << QStringLiteral("0") << QStringLiteral("R0.02")
              << QStringLiteral("%1").arg(100 + i % 50) << QStringLiteral("0")
              << QStringLiteral("R0.4");
            break;
        default: // blocks from a block file
            r << QStringLiteral("Step") << QStringLiteral("Trans") << QStringLiteral("file")
              << QStringLiteral("XAFS") << blockFile << QStringLiteral("1, 2, 5")
              << QStringLiteral("3") << QStringLiteral("eV") << QStringLiteral("R-200")
              << QStringLiteral("20") << QStringLiteral("0") << QStringLiteral("R-20")
              << QStringLiteral("200") << QStringLiteral("0") << QStringLiteral("R100")
              << QStringLiteral("60") << QStringLiteral("0") << QStringLiteral("R800");
            break;
        }
        csv.writeCsvLine(out, r);
    }
    out.flush();
    return f.error() == QFile::NoError;
}

bool writeBlockFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    f.write("U 0\nSN 3\nSB R-200 20 1\nSB R-20 200 2\nSB R+100 60 5\nSB R+800 0 0\n");
    return true;
}

struct Load
{
    double inWindowMs = -1; // until the lines are in the window, its strips placed
    double idleMs = -1;     // until the window is idle again, the strips on screen painted
};

// Negative times when the schedule did not come out with `lines` lines.
Load loadIntoWindow(const QString &path, int lines)
{
    auto body = std::make_unique<Body>();
    body->show();
    // The window's own first paint happens here, before the clock starts.
    BenchEnv::waitIdle();
    QElapsedTimer t;
    t.start();
    body->scheduleFileSelected(path);
    Load load;
    load.inWindowMs = double(t.nsecsElapsed()) / 1e6;
    BenchEnv::waitIdle();
    load.idleMs = double(t.nsecsElapsed()) / 1e6;
    if (body->schedule().size() != lines) {
        Figures::note("the window holds " + std::to_string(body->schedule().size()) +
                      " lines, not " + std::to_string(lines));
        return {};
    }
    body.reset();
    BenchEnv::waitIdle();
    return load;
}

double splitOnly(const QString &path, int lines)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QTextStream in(&f);
    Csv csv;
    int records = 0;
    qsizetype fields = 0;
    while (!in.atEnd()) {
        const QStringList r = csv.readCsvLine(in.readLine());
        fields += r.size();
        ++records;
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return records == lines && fields > 0 ? ms : -1;
}

// The lines alone, without a window: what reading them into the model costs by itself.
double createLines(const QString &path, int lines)
{
    Csv csv;
    QList<ScheduleLine *> ss;
    QElapsedTimer t;
    t.start();
    const bool ok = csv.readCsv(path, ss);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const bool right = ok && ss.size() == lines;
    qDeleteAll(ss);
    return right ? ms : -1;
}

int memory(const QString &path, int lines)
{
    Body body;
    body.show();
    BenchEnv::waitIdle();
    const double rss0 = BenchEnv::residentKiB();
    const double heap0 = BenchEnv::heapInUseKiB();
    body.scheduleFileSelected(path);
    BenchEnv::waitIdle();
    if (body.schedule().size() != lines)
        return 1;
    const double rss1 = BenchEnv::residentKiB();
    const double heap1 = BenchEnv::heapInUseKiB();
    const double editors = double(body.findChildren<ScheduleEdit *>().size());
    Figures::print("schedule_memory_empty_process", rss0, "KiB");
    Figures::print("schedule_editors_after_load_" + std::to_string(lines), editors, "editors");
    Figures::print("schedule_memory_per_line_" + std::to_string(lines), (rss1 - rss0) / lines,
                   "KiB/line");
    Figures::print("schedule_heap_per_line_" + std::to_string(lines), (heap1 - heap0) / lines,
                   "KiB/line");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    BenchEnv::choosePlatform();
    QApplication app(argc, argv);
    const bool memoryMode = app.arguments().contains(QStringLiteral("--memory"));
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));

    QTemporaryDir dir;
    QString error;
    if (!dir.isValid() ||
        !BenchEnv::loadTables(dir.path(),
                              {QStringLiteral("CONNECT_TO_ORVEL 0"),
                               QStringLiteral("CSV_FILE_LOCATION \"%1\"").arg(dir.path()),
                               QStringLiteral("ROOT_DIR \"%1\"").arg(dir.path())},
                              &error)) {
        Figures::note(error.toStdString());
        return 1;
    }
    const QString blockFile = dir.filePath(QStringLiteral("bench.prm"));
    if (!writeBlockFile(blockFile)) {
        Figures::note("can't write the block file");
        return 1;
    }
    const std::vector<int> sizes = memoryMode ? std::vector<int>{2000}
                                   : quick    ? std::vector<int>{50, 500, 2000}
                                              : std::vector<int>{50, 500, 2000, 20000};
    std::vector<QString> files;
    for (int n : sizes) {
        files.push_back(dir.filePath(QStringLiteral("schedule-%1.csv").arg(n)));
        if (!writeSchedule(files.back(), n, blockFile)) {
            Figures::note("can't write " + files.back().toStdString());
            return 1;
        }
    }
    if (memoryMode)
        return memory(files[0], sizes[0]);

    // Rounds go over every size in turn, so that a busy moment of the machine spreads over all
    // sizes instead of weighing on one; each figure is the median of its rounds.
    const int rounds = quick ? 3 : 9;
    loadIntoWindow(files[0], sizes[0]); // warm-up: first-use costs (fonts, style) go here
    std::vector<std::vector<double>> load(sizes.size()), inWindow(sizes.size()),
        split(sizes.size());
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < sizes.size(); ++k) {
            split[k].push_back(splitOnly(files[k], sizes[k]));
            const Load l = loadIntoWindow(files[k], sizes[k]);
            if (l.idleMs < 0 || split[k].back() < 0)
                return 1;
            load[k].push_back(l.idleMs);
            inWindow[k].push_back(l.inWindowMs);
        }
    }
    std::vector<double> loadMs, inWindowMs, fastestInWindowMs, splitMs;
    for (size_t k = 0; k < sizes.size(); ++k) {
        loadMs.push_back(Figures::median(load[k]));
        inWindowMs.push_back(Figures::median(inWindow[k]));
        fastestInWindowMs.push_back(*std::min_element(inWindow[k].cbegin(), inWindow[k].cend()));
        splitMs.push_back(Figures::median(split[k]));
        const std::string n = std::to_string(sizes[k]);
        Figures::print("schedule_load_" + n, loadMs.back(), "ms");
        Figures::print("schedule_in_window_" + n, inWindowMs.back(), "ms");
        Figures::print("csv_split_" + n, splitMs.back(), "ms");
        Figures::print("schedule_load_per_line_" + n, loadMs.back() / sizes[k], "ms/line");
    }
    // The lines alone, without the window: how much of a load is line construction.
    std::vector<double> create;
    for (int r = 0; r < rounds; ++r)
        create.push_back(createLines(files[1], sizes[1]));
    Figures::print("schedule_create_lines_500", Figures::median(create), "ms");
    // The marginal cost of a line: the difference of two loads until the lines are in the
    // window, so that the window's paint of the strips on screen (the same few for every size)
    // and its own set-up drop out. Taken from each size's fastest round: the 450 lines between
    // 50 and 500 cost about 10 ms, less than what another process on a busy machine adds to a
    // load now and then, and such disturbances only ever add.
    const auto marginal = [&](size_t a, size_t b) {
        return (fastestInWindowMs[b] - fastestInWindowMs[a]) / (sizes[b] - sizes[a]);
    };
    const double small = marginal(0, 1);
    Figures::print("schedule_marginal_per_line_50_to_500", small * 1000, "us/line");
    if (sizes.size() >= 4) {
        const double large = marginal(2, 3);
        Figures::print("schedule_marginal_per_line_2000_to_20000", large * 1000, "us/line");
        Figures::ratio("schedule_marginal_2000_to_20000_vs_50_to_500",
                       small > 0 ? large / small : 0);
    }
    Figures::ratio("schedule_load_500_vs_csv_split", splitMs[1] > 0 ? loadMs[1] / splitMs[1] : 0);
    return 0;
}
