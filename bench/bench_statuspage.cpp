// What one answer of the status page's /api/status costs the main loop with a schedule of N
// lines: reading the lines and the countdown into the snapshot and writing it as JSON. The
// baseline is the autosave text of the same schedule (Csv::writeBody), which the window already
// makes after every edit.
#include "benchenv.h"
#include "figures.h"

#include "mainwindow/body.h"
#include "mainwindow/statuspagelink.h"
#include "schedule/csv.h"
#include "schedule/scheduleedit.h"
#include "statuspage/statussnapshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {

// Writes a schedule of the given number of lines by copying the one line of a default ScheduleEdit
// and changing three of its fields. False if the file can't be opened or written, or if that line
// has fewer than 18 fields.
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
        r[4] = QStringLiteral("Cu-%1.dat").arg(i + 1, 4, 10, QLatin1Char('0'));
        csv.writeCsvLine(out, r);
    }
    // The stream buffers its text, so a write error shows in f.error() only after the flush.
    out.flush();
    return f.error() == QFile::NoError;
}

double msOf(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

// For each size, loads a generated schedule into a fresh Body and times both jobs on it in the
// same rounds, so that a slow phase of the machine touches both medians alike.
int main(int argc, char **argv)
{
    BenchEnv::choosePlatform();
    QApplication app(argc, argv);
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
    const std::vector<int> sizes =
        quick ? std::vector<int>{10, 50} : std::vector<int>{50, 200, 500};
    const int rounds = quick ? 5 : 21;
    for (int n : sizes) {
        const QString path = dir.filePath(QStringLiteral("schedule-%1.csv").arg(n));
        if (!writeSchedule(path, n)) {
            Figures::note("can't write " + path.toStdString());
            return 1;
        }
        Body body;
        body.scheduleFileSelected(path);
        // Work that the load has posted is done here, outside the timed rounds.
        BenchEnv::waitIdle();
        // The figures are named after n, so a load that kept another number of lines must end the
        // run.
        if (body.schedule().size() != n) {
            Figures::note("the window holds the wrong number of lines");
            return 1;
        }
        StatusPageLink *page = body.statusPage();
        std::vector<double> answer, autosave;
        qsizetype bytes = 0;
        for (int r = 0; r < rounds; ++r) {
            answer.push_back(msOf([&] {
                page->refresh();
                // The size is kept from the last round for the byte figure; taking it here also
                // makes the JSON text part of the timed work.
                bytes =
                    QJsonDocument(page->snapshot()->toJson()).toJson(QJsonDocument::Compact).size();
            }));
            autosave.push_back(msOf([&] {
                QString text;
                QTextStream out(&text);
                Csv().writeBody(out, body.schedule());
            }));
        }
        const std::string k = std::to_string(n);
        const double a = Figures::median(answer);
        const double b = Figures::median(autosave);
        Figures::print("status_answer_" + k, a, "ms");
        Figures::print("status_answer_bytes_" + k, double(bytes), "B");
        Figures::print("autosave_text_" + k, b, "ms");
        // A baseline median of 0 can't be divided by; the ratio is then printed as 0.
        Figures::ratio("status_answer_" + k + "_vs_autosave_text", b > 0 ? a / b : 0);
    }
    return 0;
}
