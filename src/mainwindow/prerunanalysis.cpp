/*
 * Examines a schedule without running it and renders the findings as text. analyse() makes one
 * record per entry with its messages, crystal, unreachable blocks and time, and finds operator
 * prompts by comparing the setup of each running line with that of the running line before it.
 * render() then adds up the times, marks the lines that a deadline cuts off and writes the report.
 * Both depend on schedule order, since setup and elapsed time carry over from line to line.
 */
#include "mainwindow/prerunanalysis.h"

#include "core/optiontables.h"
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/scheduleline.h"
#include "schedule/setupchange.h"

#include <cmath>

namespace {

// Bragg angle exists only while lambda / 2d <= 1; the block editor shows -1 otherwise.
bool reachable(double eV, double d)
{
    // The negated comparisons also refuse NaN, and a zero energy or spacing never reaches the
    // divisions below.
    if (!(eV > 0) || !(d > 0))
        return false;
    // The ratio is the sine of the Bragg angle. It grows as the energy falls, so a given crystal
    // fails at low energies, not at high ones.
    const double x = units.hcKev / (eV / 1000) / (2 * d);
    return std::isfinite(x) && std::abs(x) <= 1;
}

QString numbers(const QList<int> &list)
{
    QStringList texts;
    for (int n : list)
        texts << QString::number(n);
    return texts.join(QStringLiteral(", "));
}

QString modeRange(const QList<EnergyRangeMode> &table, int pos)
{
    // A position outside the table gets a text of its own, because at() requires a valid index.
    if (pos < 0 || pos >= table.size())
        return PreRunAnalysis::tr("range not configured");
    return PreRunAnalysis::tr("%1-%2 eV")
        .arg(table.at(pos).lowEnergy, 0, 'g', -1)
        .arg(table.at(pos).highEnergy, 0, 'g', -1);
}

// A change of mode, "%1 (%2) to %3 (%4)": each mode with its range.
QString modeChange(const QString &text, const QList<EnergyRangeMode> &table, int from, int to)
{
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the order of %1 to
    // %4 whatever order a translation puts them in.
    return text.arg(from).arg(modeRange(table, from)).arg(to).arg(modeRange(table, to));
}

QString edgeText(const SetupChange::State &s)
{
    return s.atom.symbol + QLatin1Char('-') + xrayDataBase.edgeNames().value(s.edge);
}

} // namespace

QList<PreRunAnalysis::Line> PreRunAnalysis::analyse(const QList<ScheduleLine *> &lines,
                                                    const RunEstimate::Overheads &overheads)
{
    const QList<double> seconds = RunEstimate::lineSeconds(lines, overheads, 0);
    QList<Line> report;
    // Setup of the latest running line; it stays invalid until one has been met.
    SetupChange::State last;
    for (int i = 0; i < lines.size(); ++i) {
        const ScheduleLine *se = lines.at(i);
        Line r;
        r.number = i + 1;
        if (!se) {
            // An empty entry is reported with default values rather than dropped, so numbers in
            // the report keep matching positions in the schedule.
            report << r;
            continue;
        }
        r.runs = RunEstimate::isChecked(se);
        r.errors = se->errorMessages();
        r.warnings = se->warningMessages();
        r.seconds = seconds.value(i);

        r.automaticCrystal = se->monoCrystal() <= 0;
        const int crystal = SetupChange::crystalOf(se);
        // This default spacing serves when no configured crystal fits the index; r.crystal then
        // stays empty, which render() reports as none configured.
        double d = units.d;
        if (crystal >= 0 && crystal < monoCrystals.size()) {
            r.crystal = monoCrystals.at(crystal).name;
            d = monoCrystals.at(crystal).d;
        }
        {
            const BlockSet &blocks = se->currentBlocks();
            const int n = RunEstimate::blockCount(se);
            // Block b lies between points b and b + 1, so either end can make it unreachable. A
            // bad point 1 therefore marks blocks 1 and 2, counted from 1; points that are not rows
            // are skipped.
            for (int b = 0; b < n; ++b) {
                if ((blocks.isRow(b) && !reachable(blocks.startEv(b), d)) ||
                    (blocks.isRow(b + 1) && !reachable(blocks.startEv(b + 1), d)))
                    r.unreachableBlocks << b + 1;
            }
        }

        // Lines that are not run change no setup, so they neither raise prompts nor become the
        // state that the next line is compared with.
        if (r.runs) {
            const SetupChange::State next = SetupChange::of(se);
            // For the first running line the texts use its own state as the old one, while
            // prompts() is still given the invalid state.
            const SetupChange::State &old = last.valid ? last : next;
            r.prompts = SetupChange::prompts(next, last);
            for (PromptType p : std::as_const(r.prompts)) {
                switch (p) {
                case ICGases:
                    r.promptTexts
                        << tr("ion-chamber gases (%1 to %2)").arg(edgeText(old), edgeText(next));
                    break;
                case HOCMMode:
                    r.promptTexts << modeChange(
                        tr("higher-order-cut mirror mode %1 (%2) to %3 (%4)"), hocModes,
                        old.hocMode, next.hocMode);
                    break;
                case MonoMode:
                    r.promptTexts << modeChange(tr("monochromator mode %1 (%2) to %3 (%4)"),
                                                monoModes, old.monoMode, next.monoMode);
                    break;
                }
            }
            // Has to follow the texts above, which still need the previous state.
            last = next;
        }
        report << r;
    }
    return report;
}

// Skipped lines have an estimate in their record too, but it does not count here.
double PreRunAnalysis::runningSeconds(const QList<Line> &report)
{
    double total = 0;
    for (const Line &r : report) {
        if (r.runs)
            total += r.seconds;
    }
    return total;
}

QString PreRunAnalysis::render(const QList<Line> &report, const QDateTime &now,
                               const QDateTime &deadline)
{
    QStringList out;
    const double total = runningSeconds(report);
    int running = 0;
    int withErrors = 0;
    for (const Line &r : report) {
        if (r.runs)
            ++running;
        if (!r.errors.isEmpty())
            ++withErrors;
    }
    // Two whole sentences: one text cannot count two numbers with %n. The second brings its
    // own separator, which Japanese does not put after a full stop.
    out << tr("Pre-run report of %n lines, for a start from the first line.", nullptr,
              int(report.size())) +
               tr(" %n of them will run.", nullptr, running);
    if (withErrors > 0)
        out << tr("%n lines have errors: the run will not start until they are mended.", nullptr,
                  withErrors);
    out << QString();

    // The run ends at the first line that would end after the deadline.
    double elapsed = 0;
    bool cutOff = false;
    QList<int> leftOut;
    for (const Line &r : report) {
        if (!r.runs || !deadline.isValid())
            continue;
        elapsed += r.seconds;
        // The cap of 1e9 s keeps a huge estimate within the range of the conversion to
        // milliseconds. A line that ends exactly at the deadline still runs.
        if (cutOff || now.addMSecs(qint64(std::llround(qMin(elapsed, 1e9) * 1000))) > deadline) {
            cutOff = true;
            leftOut << r.number;
        }
    }

    // The texts of a line, translated once for the whole report.
    const QString lineRuns = tr("Line %1:");
    const QString lineSkipped = tr("Line %1: not run (Exec unchecked)");
    const QString promptText = tr("  operator prompt before this line: %1");
    const QString errorText = tr("  error: %1");
    const QString warningText = tr("  warning: %1");
    const QString noCrystal = tr("  crystal: none configured");
    const QString automaticCrystal = tr("  crystal: %1 (automatic)");
    const QString chosenCrystal = tr("  crystal: %1");
    const QString unreachable = tr("  blocks the crystal cannot reach (angle -1): %1");
    const QString timeText = tr("  estimated time: %1");
    const QString notStarted = tr("  not started: it would end after the finish-by time");
    for (const Line &r : report) {
        // arg() returns a new string, so the translated patterns stay unchanged and serve every
        // line.
        out << (r.runs ? lineRuns : lineSkipped).arg(r.number);
        for (const QString &p : r.promptTexts)
            out << promptText.arg(p);
        for (const QString &e : r.errors)
            out << errorText.arg(e);
        for (const QString &w : r.warnings)
            out << warningText.arg(w);
        if (r.crystal.isEmpty())
            out << noCrystal;
        else
            out << (r.automaticCrystal ? automaticCrystal : chosenCrystal).arg(r.crystal);
        if (!r.unreachableBlocks.isEmpty())
            out << unreachable.arg(numbers(r.unreachableBlocks));
        if (r.runs)
            out << timeText.arg(RunEstimate::duration(r.seconds));
        if (leftOut.contains(r.number))
            out << notStarted;
    }
    out << QString();
    // The total includes lines that the deadline cuts off, so this end can lie later than the
    // finish-by time printed below.
    const QDateTime finish = now.addMSecs(qint64(std::llround(qMin(total, 1e9) * 1000)));
    out << tr("Estimated total: %1; started now, it would end at about %2.")
               .arg(RunEstimate::duration(total),
                    finish.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    if (deadline.isValid()) {
        out << (leftOut.isEmpty()
                    ? tr("Finish by %1: every line would start.")
                          .arg(deadline.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                    : tr("Finish by %1: %n lines would not be started (%2).", nullptr,
                         int(leftOut.size()))
                          .arg(deadline.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                               numbers(leftOut)));
    }
    return out.join(QLatin1Char('\n'));
}
