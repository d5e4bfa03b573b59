/*
 * Estimates how long schedule lines take, from their own times and points plus overheads read from
 * the configuration. The walk over the schedule carries the set-up of the last checked line along
 * and charges a move only where the next one differs in a way that needs it. Nothing is kept
 * between calls: the caller reads the overheads once and passes them in.
 */
#include "mainwindow/runestimate.h"

#include "core/configfile.h"
#include "schedule/scheduleline.h"
#include "schedule/setupchange.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcEstimate, "tolvane.mainwindow.estimate")

const char *const overheadKeys[] = {"EST_LINE_SETUP_TIME", "EST_MONO_MOVE_TIME",
                                    "EST_HOLDER_MOVE_TIME", "EST_DARK_TIME"};

bool validSeconds(const QString &text, double &v)
{
    bool ok = false;
    v = text.toDouble(&ok);
    return ok && std::isfinite(v) && v >= 0;
}

double seconds(const char *key, double def)
{
    const QString text = config.value(QLatin1String(key));
    // An unset key is no mistake: it takes the default without a message.
    if (text.isEmpty())
        return def;
    double v = 0;
    if (!validSeconds(text, v)) {
        qCDebug(lcEstimate) << key << "is not a number of seconds:" << text;
        return def;
    }
    return v;
}

} // namespace

QStringList RunEstimate::Overheads::configProblems()
{
    const Overheads defaults;
    // Same order as overheadKeys, since the loop below reads both with one index.
    const double defs[] = {defaults.lineSetupSec, defaults.monoMoveSec, defaults.holderMoveSec,
                           defaults.darkSec};
    QStringList problems;
    for (int i = 0; i < 4; ++i) {
        const QString key = QLatin1String(overheadKeys[i]);
        const QString text = config.value(key);
        double v = 0;
        if (text.isEmpty() || validSeconds(text, v))
            continue;
        problems << QCoreApplication::translate(
                        "RunEstimate",
                        "%1 \"%2\" (%3) is not a number of seconds of 0 or more; %4 s are used.")
                        .arg(key, text, config.origin(key))
                        .arg(defs[i]);
    }
    return problems;
}

RunEstimate::Overheads RunEstimate::Overheads::fromConfig()
{
    Overheads o;
    o.lineSetupSec = seconds("EST_LINE_SETUP_TIME", o.lineSetupSec);
    o.monoMoveSec = seconds("EST_MONO_MOVE_TIME", o.monoMoveSec);
    o.holderMoveSec = seconds("EST_HOLDER_MOVE_TIME", o.holderMoveSec);
    o.darkSec = seconds("EST_DARK_TIME", o.darkSec);
    return o;
}

int RunEstimate::blockCount(const ScheduleLine *line)
{
    if (!line)
        return 0;
    const BlockSet &blocks = line->currentBlocks();
    if (line->blockDefType() == 0)
        return blocks.count();
    // A Blocks value of 12 with a rowCount() of 9 gives 8, which keeps the loop in
    // measurementSeconds() within the rows.
    return qBound(0, line->blocks(), blocks.rowCount() - 1);
}

double RunEstimate::measurementSeconds(const ScheduleLine *line)
{
    if (!line)
        return 0;
    double total = 0;
    switch (line->scanType()) {
    case 0:
        total = line->measTime(0);
        break;
    case 1: {
        const BlockSet &blocks = line->currentBlocks();
        const int n = blockCount(line);
        // 20 points at 2 s and 30 points at 1 s add up to 70 s.
        for (int i = 0; i < n; ++i)
            total += blocks.points(i) * line->measTime(i);
        break;
    }
    default:
        break;
    }
    // Negative or nonsense times measure nothing; they must not shorten the rest of the run.
    return std::isfinite(total) && total > 0 ? total : 0;
}

bool RunEstimate::measuresDark(const ScheduleLine *line)
{
    return line && line->measDark() == 1;
}

bool RunEstimate::isChecked(const ScheduleLine *line)
{
    return line && line->isExec();
}

QList<double> RunEstimate::lineSeconds(const QList<ScheduleLine *> &lines, const Overheads &o,
                                       int from)
{
    QList<double> result(lines.size(), 0.0);
    SetupChange::State last;
    for (int i = qMax(from, 0); i < lines.size(); ++i) {
        const ScheduleLine *line = lines.at(i);
        if (!isChecked(line))
            continue;
        const SetupChange::State next = SetupChange::of(line);
        // With the default overheads a 100 s quick scan run first, without a dark measurement,
        // takes 100 + 15 + 20 + 15 = 150 s; a like one after it that needs no move takes 115 s.
        double t = measurementSeconds(line) + o.lineSetupSec;
        if (SetupChange::monoMoves(next, last))
            t += o.monoMoveSec;
        if (SetupChange::holderMoves(next, last))
            t += o.holderMoveSec;
        if (measuresDark(line))
            t += o.darkSec;
        result[i] = t;
        // Reached by checked lines only, so the next line is compared with the last one that runs,
        // not with its neighbour in the list.
        last = next;
    }
    return result;
}

QString RunEstimate::duration(double seconds)
{
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("RunEstimate", text);
    };
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Rounding comes before the choice of unit, so 59.6 gives "1 min 00 s" and not "60 s". The cap
    // keeps llround() within the range of qint64.
    const qint64 s = qint64(std::llround(qMin(seconds, 1e12)));
    if (s < 60)
        return tr("%1 s").arg(s);
    if (s < 3600)
        return tr("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    // The odd seconds are dropped, not rounded: 11279 gives "3 h 07 min".
    return tr("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}
