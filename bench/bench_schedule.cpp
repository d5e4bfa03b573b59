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

#include <memory>
#include <vector>

namespace {

// Lines as an operator would write them: a fresh line's record with its own holder, sample
// and data file.
bool writeSchedule(const QString &path, int lines)
{
    ScheduleEdit proto;
    const QStringList fields = proto.toStringList();
    QFile f(path);
    if (fields.size() < 18 || !f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&f);
    Csv csv;
    for (int i = 0; i < lines; ++i) {
        QStringList r = fields;
        r[0] = QString::number(i % 40 + 1);
        r[1] = QStringLiteral("S%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        r[2] = QStringLiteral("Cu foil, batch %1").arg(i / 40 + 1);
        r[4] = QStringLiteral("Cu-%1.dat").arg(i + 1, 4, 10, QLatin1Char('0'));
        csv.writeCsvLine(out, r);
    }
    out.flush();
    return f.error() == QFile::NoError;
}

// Milliseconds; negative when the schedule did not come out with `lines` lines.
double loadIntoWindow(const QString &path, int lines)
{
    auto body = std::make_unique<Body>();
    body->show();
    BenchEnv::waitIdle();
    QElapsedTimer t;
    t.start();
    body->scheduleFileSelected(path);
    BenchEnv::waitIdle();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (body->schedule().size() != lines) {
        Figures::note("the window holds " + std::to_string(body->schedule().size()) +
                      " lines, not " + std::to_string(lines));
        return -1;
    }
    body.reset();
    BenchEnv::waitIdle();
    return ms;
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

// The lines alone, without a window: what a schedule line costs by itself.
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
    Figures::print("schedule_memory_empty_process", rss0, "KiB");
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
    const std::vector<int> sizes = memoryMode ? std::vector<int>{500}
                                   : quick    ? std::vector<int>{10, 20, 50}
                                              : std::vector<int>{50, 200, 500};
    std::vector<QString> files;
    for (int n : sizes) {
        files.push_back(dir.filePath(QStringLiteral("schedule-%1.csv").arg(n)));
        if (!writeSchedule(files.back(), n)) {
            Figures::note("can't write " + files.back().toStdString());
            return 1;
        }
    }
    if (memoryMode)
        return memory(files[0], 500);

    const int rounds = quick ? 1 : 3;
    // A load that takes this long is measured once: repeating it would only take minutes.
    const double longLoadMs = 5000;
    loadIntoWindow(files[0], sizes[0]); // warm-up: first-use costs (fonts, style) go here
    std::vector<double> loadMs, splitMs;
    for (size_t k = 0; k < sizes.size(); ++k) {
        std::vector<double> load, split;
        for (int r = 0; r < rounds; ++r) {
            split.push_back(splitOnly(files[k], sizes[k]));
            load.push_back(loadIntoWindow(files[k], sizes[k]));
            if (load.back() < 0 || split.back() < 0)
                return 1;
            if (load.back() > longLoadMs)
                break;
        }
        loadMs.push_back(Figures::median(load));
        splitMs.push_back(Figures::median(split));
        const std::string n = std::to_string(sizes[k]);
        Figures::print("schedule_load_" + n, loadMs.back(), "ms");
        Figures::print("csv_split_" + n, splitMs.back(), "ms");
        Figures::print("schedule_load_per_line_" + n, loadMs.back() / sizes[k], "ms/line");
    }
    const std::string small = std::to_string(sizes.front());
    const std::string large = std::to_string(sizes.back());
    // The lines alone, without the window: how much of a load is line construction.
    Figures::print("schedule_create_lines_" + large, createLines(files.back(), sizes.back()), "ms");
    const double perSmall = loadMs.front() / sizes.front();
    const double perLarge = loadMs.back() / sizes.back();
    Figures::ratio("schedule_load_per_line_" + large + "_vs_" + small,
                   perSmall > 0 ? perLarge / perSmall : 0);
    Figures::ratio("schedule_load_" + large + "_vs_csv_split",
                   splitMs.back() > 0 ? loadMs.back() / splitMs.back() : 0);
    return 0;
}
