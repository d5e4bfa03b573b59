/*
 * Turns the block set of one ScheduleLine into a plot along the energy axis, in three static
 * steps: pictureOf() reads the line into plain values, geometry() maps those values to
 * coordinates, and paint() draws them. The widget around these steps keeps the last ScanPicture,
 * and a paint event redraws from it without touching the line. Signals of the line start a
 * zero-interval timer through scheduleRefresh(), and refresh() then rereads the line, so a burst
 * of edits costs one read. Since currentGeometry() and paint() both take their area from
 * bandArea(), they agree on where a node lies.
 */
#include "schedule/scanplot.h"

#include "core/optiontables.h"
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "schedule/scheduleline.h"

#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {
Q_LOGGING_CATEGORY(lcScanPlot, "tolvane.schedule.plot")

const QColor bandColour(40, 100, 200);
const QColor unreachableColour(210, 0, 0);
const QColor edgeColour(200, 90, 0);
const QColor axisColour(60, 60, 60);

constexpr double margin = 12;
constexpr double tickLength = 8;
// bandArea() reserves two text rows for each of these levels and paint() staggers labels over the
// same number, so both follow this constant.
constexpr int labelLevels = 3;

// Six significant digits without trailing zeros: 8980.3 stays 8980.3, while 1234567 becomes
// 1.23457e+06.
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// A node as its row shows it when redisplayed, so the plot and the strip agree.
QString nodeLabel(const BlockSet &set, int i, int unit, double edgeEv)
{
    // The edge is subtracted after both energies are converted: an angle is not linear in energy,
    // so converting the difference would give another value. In eV, a relative node at 8780 with
    // the edge at 8980 reads R-200.
    const double v = set.isRelative(i)
                         ? unitValueWithD(unit, set.startEv(i), set.latticeSpacing()) -
                               unitValueWithD(unit, edgeEv, set.latticeSpacing())
                         : unitValueWithD(unit, set.startEv(i), set.latticeSpacing());
    return (set.isRelative(i) ? QStringLiteral("R") : QString()) + number(v);
}

// The crystal a line will use: its own choice, else the automatic one for its edge.
const CrystalEntry *crystalOf(const ScheduleLine *line, double edgeEv)
{
    // Choice 0 means automatic, so the list index is the choice minus one. An index outside
    // monoCrystals gives null, and pictureOf() then falls back to units.d.
    int idx = line->monoCrystal() - 1;
    if (idx < 0)
        idx = automaticCrystal(edgeEv);
    return idx >= 0 && idx < monoCrystals.size() ? &monoCrystals.at(idx) : nullptr;
}

// Bragg's law: sin(theta) = wavelength / (2 d) has no solution above 1. With hc = 12.3984 keV A
// and d = 3.1356 A, 1900 eV gives 1.04 and is out of reach, while 2000 eV gives 0.989. The negated
// comparisons also turn away NaN.
bool reachable(double eV, double d)
{
    if (!(eV > 0) || !(d > 0))
        return false;
    return std::abs(units.hcKev / (eV / 1000) / (2 * d)) <= 1;
}

double clampX(double x, const QRectF &area)
{
    // Far-off nodes (a typed 1e300) must not reach the painter's integer paths.
    return qBound(area.left() - 20, x, area.right() + 20);
}

} // namespace

// Linear map: for a range of 8000 to 9000 eV on an area starting at 100 and 500 wide, 8500 eV
// lands at 350. An empty range would divide by zero, so everything then falls on the left side.
double ScanGeometry::xOf(double eV) const
{
    if (!(eMax > eMin))
        return area.left();
    return area.left() + (eV - eMin) / (eMax - eMin) * area.width();
}

ScanPlot::ScanPlot(ScheduleLine *line, QWidget *parent)
    : QWidget(parent)
    , m_line(line)
{
    setObjectName(QStringLiteral("ScanPlot"));
    setWindowFlag(Qt::Window);
    // Qt no longer clears the background with this attribute, so paintEvent() has to fill the
    // whole widget before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(420, 220);
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &ScanPlot::refresh);
    watchLine();
    // scheduleRefresh() ignores a hidden widget, so the first picture and window title are made by
    // a direct call.
    refresh();
}

QSize ScanPlot::sizeHint() const
{
    return {900, 320};
}

void ScanPlot::watchLine()
{
    if (!m_line)
        return;
    // Every change that can move a node, the edge, the count, the unit or the crystal, and the
    // line's number.
    connect(m_line, &ScheduleLine::fieldChanged, this, &ScanPlot::scheduleRefresh);
    connect(m_line, &ScheduleLine::blocksChanged, this, &ScanPlot::scheduleRefresh);
    connect(m_line, &ScheduleLine::checked, this, &ScanPlot::scheduleRefresh);
    connect(m_line, &ScheduleLine::numberChanged, this, &ScanPlot::scheduleRefresh);
}

void ScanPlot::scheduleRefresh()
{
    // A hidden plot costs nothing; it catches up when shown again.
    if (isVisible() && !m_refreshTimer.isActive())
        m_refreshTimer.start();
}

// Stopping the timer first lets a direct call absorb a pending one. If the line has been deleted,
// the QPointer is null and the picture becomes empty. refreshed() comes after m_picture is
// replaced, but before the repaint that update() queues.
void ScanPlot::refresh()
{
    m_refreshTimer.stop();
    m_picture = m_line ? pictureOf(m_line) : ScanPicture();
    setWindowTitle(tr("Tolvane / Scan of line %1 (%2)").arg(m_picture.lineNo, m_picture.title));
    update();
    emit refreshed();
}

void ScanPlot::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Also catches a renumbering of the line, which no signal reports.
    refresh();
}

ScanGeometry ScanPlot::currentGeometry() const
{
    return geometry(m_picture, bandArea(QRectF(rect()), font()));
}

void ScanPlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().color(QPalette::Base));
    // paint() takes its text colour from the pen it is handed, so the pen must be set before the
    // call.
    p.setPen(palette().color(QPalette::Text));
    paint(p, m_picture, QRectF(rect()));
}

// ---- reading the line

ScanPicture ScanPlot::pictureOf(const ScheduleLine *line)
{
    ScanPicture pic;
    if (!line)
        return pic;
    const BlockSet &set = line->currentBlocks();

    pic.edgeEv = set.edgeEv();
    pic.unit = set.unit();
    const QString symbol = line->targetAtom().symbol;
    const QString edge = xrayDataBase.edgeNames().value(line->edgeNo());
    pic.edgeLabel = QStringLiteral("%1 %2").arg(symbol, edge).simplified();

    // A block ends where the next row starts, so count blocks need count + 1 rows: 3 blocks read
    // rows 0 to 3, giving 4 nodes and 3 point counts. The bound keeps the closing node inside the
    // table.
    const int n = qBound(0, set.count(), set.rowCount() - 1);
    for (int i = 0; i <= n && i < set.rowCount(); ++i) {
        pic.nodesEv << set.startEv(i);
        pic.nodeLabels << nodeLabel(set, i, pic.unit, pic.edgeEv);
        if (i < n)
            pic.points << set.points(i);
    }

    const CrystalEntry *crystal = crystalOf(line, pic.edgeEv);
    const double d = crystal ? crystal->d : units.d;
    pic.crystal = crystal ? crystal->name : QStringLiteral("d = %1 A").arg(number(d));
    // The energy at which sin(theta) reaches 1: hc = 12.3984 and d = 3.1356 give about 1977 eV.
    pic.crystalMinEv = d > 0 ? units.hcKev / (2 * d) * 1000 : 0;
    // One entry per pair of neighbouring nodes, so the index matches points. One end out of reach
    // is enough to mark the block.
    for (int i = 0; i + 1 < pic.nodesEv.size(); ++i)
        pic.unreachable << (!reachable(pic.nodesEv.at(i), d) ||
                            !reachable(pic.nodesEv.at(i + 1), d));

    pic.lineNo = line->number() > 0 ? QString::number(line->number()) : QStringLiteral("-");
    QStringList parts;
    if (!line->sampleId().simplified().isEmpty())
        parts << line->sampleId().simplified();
    const QString scanType = line->currentText(ScheduleLine::Field::ScanType);
    if (!scanType.isEmpty())
        parts << scanType;
    pic.title = parts.join(QStringLiteral(", "));
    return pic;
}

// ---- geometry

ScanGeometry ScanPlot::geometry(const ScanPicture &picture, const QRectF &area)
{
    ScanGeometry g;
    g.area = area;

    // Starting from an inverted infinite range makes "no finite energy found" show up as hi < lo.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (double e : picture.nodesEv) {
        if (std::isfinite(e)) {
            lo = qMin(lo, e);
            hi = qMax(hi, e);
        }
    }
    const bool edgeShown = picture.edgeEv > 0 && std::isfinite(picture.edgeEv);
    if (edgeShown) {
        lo = qMin(lo, picture.edgeEv);
        hi = qMax(hi, picture.edgeEv);
    }
    // The second test catches a span that overflows, such as -1e308 to 1e308. The ticks still get
    // one NaN per node, so their indices match nodesEv; bands stay empty.
    if (!(hi >= lo) || !std::isfinite(hi - lo)) {
        qCDebug(lcScanPlot) << "nothing to place: nodes" << picture.nodesEv;
        g.tickX = QList<double>(picture.nodesEv.size(), qQNaN());
        return g;
    }
    // For 8980 alone the range becomes 8930 to 9030, then 8925 to 9035 with the 5 % added. At
    // 1e300 the 50 is lost in rounding, and xOf() puts the node on the left side.
    if (hi == lo) { // a single energy: show 100 eV around it
        lo -= 50;
        hi += 50;
    }
    g.eMin = lo - 0.05 * (hi - lo);
    g.eMax = hi + 0.05 * (hi - lo);
    g.valid = true;

    g.hasEdge = edgeShown;
    if (edgeShown)
        g.edgeX = g.xOf(picture.edgeEv);

    for (double e : picture.nodesEv)
        g.tickX << (std::isfinite(e) ? g.xOf(e) : qQNaN());

    double minLog = std::numeric_limits<double>::infinity();
    double maxLog = -minLog;
    for (int i = 0; i + 1 < picture.nodesEv.size(); ++i) {
        ScanGeometry::Band b;
        const double a = picture.nodesEv.at(i);
        const double z = picture.nodesEv.at(i + 1);
        b.points = picture.points.value(i);
        b.unreachable = picture.unreachable.value(i);
        b.valid = std::isfinite(a) && std::isfinite(z);
        if (b.valid) {
            // A block may run downwards in energy, so left and right are sorted here instead of
            // following the node order.
            b.left = g.xOf(qMin(a, z));
            b.right = g.xOf(qMax(a, z));
            const double width = std::abs(z - a);
            // 61 points over 200 eV give 0.305 per eV. A block of zero width or without points
            // gets 0, which also keeps it out of the logarithms below.
            b.density = width > 0 && b.points > 0 ? b.points / width : 0;
            if (b.density > 0 && std::isfinite(b.density)) {
                minLog = qMin(minLog, std::log(b.density));
                maxLog = qMax(maxLog, std::log(b.density));
            }
        }
        g.bands << b;
    }
    // Densities of one scan span orders of magnitude (0.15 to 3 points/eV for XAFS), so the
    // shade follows the logarithm, from light to the full colour of the densest block.
    for (ScanGeometry::Band &b : g.bands) {
        // For densities 0.15, 0.67 and 3 the shades are 0.25, about 0.625 and 1. When all
        // densities are equal the log range is zero and cannot be divided by, so a fixed 0.7 is
        // used.
        if (!(b.density > 0) || !std::isfinite(b.density))
            b.shade = 0;
        else if (maxLog - minLog < 1e-9)
            b.shade = 0.7;
        else
            b.shade = 0.25 + 0.75 * (std::log(b.density) - minLog) / (maxLog - minLog);
    }
    return g;
}

// ---- drawing

QRectF ScanPlot::bandArea(const QRectF &rect, const QFont &font)
{
    const double lh = QFontMetricsF(font).height();
    const double top = rect.top() + margin + 3.8 * lh; // title, legend, edge label
    const double bottom = rect.bottom() - margin - tickLength - labelLevels * 2 * lh - 1.5 * lh;
    const double left = rect.left() + margin + 20;
    const double right = rect.right() - margin - 20;
    // A rect too small for the texts still yields an area at least 1 wide and 10 high, never an
    // inverted one.
    return QRectF(QPointF(left, top), QPointF(qMax(left + 1, right), qMax(top + 10, bottom)));
}

// Needs the caller's font and pen colour already set on the painter, and leaves the painter state
// as it found it. The geometry is computed from pic and rect alone, so no widget is involved.
void ScanPlot::paint(QPainter &p, const ScanPicture &pic, const QRectF &rect)
{
    p.save();
    const QFont font = p.font();
    const QFontMetricsF fm(font);
    const double lh = fm.height();
    const QColor text = p.pen().color();
    const QRectF area = bandArea(rect, font);
    const ScanGeometry g = geometry(pic, area);

    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    const QString heading =
        pic.edgeEv > 0 && !pic.edgeLabel.isEmpty()
            ? tr("Line %1 (%2): %3 edge at %4 eV, crystal %5")
                  .arg(pic.lineNo, pic.title, pic.edgeLabel, number(pic.edgeEv), pic.crystal)
            : tr("Line %1 (%2): the element has no such edge or none is set; crystal %3")
                  .arg(pic.lineNo, pic.title, pic.crystal);
    p.drawText(QRectF(rect.left() + margin, rect.top() + margin, rect.width() - 2 * margin, lh),
               Qt::AlignLeft | Qt::AlignVCenter, heading);
    p.setFont(font);

    // Legend: shade = points per eV; hatch = beyond the crystal.
    double lx = rect.left() + margin;
    const double ly = rect.top() + margin + 1.2 * lh;
    const QRectF light(lx, ly + 2, 18, lh - 4);
    p.fillRect(light, QColor(bandColour.red(), bandColour.green(), bandColour.blue(), 60));
    p.fillRect(light.translated(20, 0), bandColour);
    lx += 44;
    const QString densityText =
        tr("blocks shaded by point density (light: few, dark: many points per eV)");
    p.drawText(QPointF(lx, ly + fm.ascent()), densityText);
    lx += fm.horizontalAdvance(densityText) + 16;
    const QRectF hatch(lx, ly + 2, 18, lh - 4);
    p.fillRect(hatch, QBrush(unreachableColour, Qt::BDiagPattern));
    p.setPen(unreachableColour);
    p.drawRect(hatch);
    p.setPen(text);
    lx += 24;
    p.drawText(QPointF(lx, ly + fm.ascent()),
               tr("not reachable by the crystal (below %1 eV)").arg(number(pic.crystalMinEv)));

    // The heading and legend are already drawn at this point. This early exit needs its own
    // restore() to balance the save() above.
    if (!g.valid) {
        p.drawText(area, Qt::AlignCenter, tr("No block to show."));
        p.restore();
        return;
    }

    // Bands.
    for (int i = 0; i < g.bands.size(); ++i) {
        const ScanGeometry::Band &b = g.bands.at(i);
        if (!b.valid)
            continue;
        const double left = clampX(b.left, area);
        const double right = clampX(b.right, area);
        // A block narrower than a pixel is widened to one so that it stays visible.
        const QRectF r(QPointF(left, area.top() + 4),
                       QPointF(qMax(right, left + 1), area.bottom()));
        QColor fill = bandColour;
        // Opacity runs from 0.08 for a block without points to 0.93 for the densest, so even an
        // empty block can be seen.
        fill.setAlphaF(float(0.08 + 0.85 * b.shade));
        p.fillRect(r, fill);
        if (b.unreachable)
            p.fillRect(r, QBrush(unreachableColour, Qt::BDiagPattern));
        p.setPen(QPen(b.unreachable ? unreachableColour : bandColour.darker(130), 1));
        p.drawRect(r);

        const QString pts = tr("%1 pts").arg(b.points);
        const QString dens =
            b.density > 0 ? tr("%1/eV").arg(QString::number(b.density, 'g', 3)) : QString();
        // White is readable only on a dark fill; a hatched block keeps the normal text colour.
        // Texts that do not fit the band's width are left out rather than clipped.
        p.setPen(b.shade > 0.6 && !b.unreachable ? QColor(Qt::white) : text);
        if (fm.horizontalAdvance(pts) + 4 < r.width()) {
            const QRectF tr1(r.left(), r.top() + 4, r.width(), lh);
            p.drawText(tr1, Qt::AlignHCenter | Qt::AlignTop, pts);
            if (!dens.isEmpty() && fm.horizontalAdvance(dens) + 4 < r.width())
                p.drawText(tr1.translated(0, lh), Qt::AlignHCenter | Qt::AlignTop, dens);
        }
        if (b.unreachable && fm.horizontalAdvance(tr("unreachable")) + 4 < r.width()) {
            p.setPen(unreachableColour);
            p.drawText(QRectF(r.left(), r.bottom() - lh - 2, r.width(), lh), Qt::AlignHCenter,
                       tr("unreachable"));
        }
    }

    // Edge line across the bands, labelled at the top.
    if (g.hasEdge) {
        const double x = clampX(g.edgeX, area);
        p.setPen(QPen(edgeColour, 2, Qt::DashLine));
        p.drawLine(QPointF(x, area.top() - 1.2 * lh), QPointF(x, area.bottom()));
        p.setPen(edgeColour);
        const QString label = tr("%1 edge %2 eV").arg(pic.edgeLabel, number(pic.edgeEv));
        const double w = fm.horizontalAdvance(label);
        // The label starts 5 pixels right of the line and is pushed back when it would run past
        // the right margin.
        const double tx = qBound(rect.left() + margin, x + 5, rect.right() - margin - w);
        p.drawText(QPointF(tx, area.top() - 0.35 * lh), label);
    }

    // Axis with one tick per node; labels stagger on up to three levels when they would overlap.
    p.setPen(QPen(axisColour, 1));
    p.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
    // Right end of the last label on each level; minus infinity lets the first label take level 0.
    QList<double> levelEnd(labelLevels, -std::numeric_limits<double>::infinity());
    for (int i = 0; i < g.tickX.size(); ++i) {
        const double x0 = g.tickX.at(i);
        if (!std::isfinite(x0))
            continue;
        const double x = clampX(x0, area);
        QString label = pic.nodeLabels.value(i);
        // The energy becomes a second row only when it says something new: "R-200" gets "8780 eV"
        // below it, while an absolute node in eV has one row.
        const QString ev = number(pic.nodesEv.value(i));
        if (label != ev)
            label += QStringLiteral("\n") + tr("%1 eV").arg(ev);
        const QStringList lines = label.split(QLatin1Char('\n'));
        double w = 0;
        for (const QString &l : lines)
            w = qMax(w, fm.horizontalAdvance(l));
        const double left = x - w / 2;
        int level = 0;
        // With labels 60 wide at x = 100, 120 and 140, the first ends at 130, the second starts at
        // 90 and drops to level 1, and the third starts at 110 and drops to level 2. The last
        // level takes whatever is left, even if it overlaps.
        while (level < labelLevels - 1 && left < levelEnd.at(level) + 6)
            ++level;
        levelEnd[level] = left + w;
        // Each level is two text rows deep, and the tick is drawn longer to reach its label.
        const double y = area.bottom() + tickLength + level * 2 * lh;
        p.setPen(QPen(axisColour, 1));
        p.drawLine(QPointF(x, area.bottom()), QPointF(x, y + 2));
        for (int k = 0; k < lines.size(); ++k)
            p.drawText(QRectF(left - 2, y + 2 + k * lh, w + 4, lh), Qt::AlignHCenter, lines.at(k));
    }
    p.setPen(text);
    const QString unitName =
        pic.unit >= 0 && pic.unit < unitCount ? unitTable[pic.unit].name : QString();
    p.drawText(QRectF(area.left(), rect.bottom() - margin - lh, area.width(), lh), Qt::AlignHCenter,
               tr("Energy (eV, linear); node labels in %1 as the line shows them").arg(unitName));
    p.restore();
}
