#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QPainter;
class ScheduleLine;

// What the picture of one line shows: the nodes of its current block set along the energy
// axis. Energies in eV.
struct ScanPicture
{
    QString lineNo;          // the line's position in the schedule, "-" outside it
    QString title;           // sample and scan type: "CuO-pellet, Step"
    double edgeEv = 0;       // <= 0: the element lacks the edge, no edge line
    QString edgeLabel;       // "Cu K"
    int unit = 0;            // display unit of the node labels (0 eV .. 3 deg)
    QList<double> nodesEv;   // count + 1 nodes
    QStringList nodeLabels;  // as the node rows show them, in the display unit
    QList<int> points;       // per block
    QList<bool> unreachable; // per block: an end the crystal cannot reach (angle -1)
    QString crystal;
    double crystalMinEv = 0; // lowest energy the crystal reaches
};

// Where the parts of a picture go inside the band area.
struct ScanGeometry
{
    struct Band
    {
        double left = 0;
        double right = 0;
        int points = 0;
        double density = 0; // points per eV
        double shade = 0;   // 0 (no points) .. 1 (densest block of the line)
        bool unreachable = false;
        bool valid = false; // both nodes finite
    };

    bool valid = false; // at least one finite node
    QRectF area;
    double eMin = 0;
    double eMax = 0;
    bool hasEdge = false;
    double edgeX = 0;
    QList<Band> bands;
    QList<double> tickX; // one per node; NaN for a node that cannot be placed

    double xOf(double eV) const;
};

// A plot of one schedule line's scan: the edge, each block as a band shaded by its point
// density, the nodes as ticks with their energies, blocks the crystal cannot reach hatched.
// A window of its own, made on first demand; while shown it follows every edit of the line.
class ScanPlot : public QWidget
{
    Q_OBJECT
public:
    explicit ScanPlot(ScheduleLine *line, QWidget *parent = nullptr);

    // Reads the line's current block set, edge, crystal and number.
    static ScanPicture pictureOf(const ScheduleLine *line);
    // The band edges sit at the node energies and the edge line at the edge energy, mapped
    // linearly onto area; the energy range is that of the nodes and the edge, 5 % wider on
    // each side.
    static ScanGeometry geometry(const ScanPicture &picture, const QRectF &area);
    // Draws the whole picture (title, legend, bands, axis) into rect.
    static void paint(QPainter &painter, const ScanPicture &picture, const QRectF &rect);
    // The band area paint() uses inside rect.
    static QRectF bandArea(const QRectF &rect, const QFont &font);

    const ScanPicture &picture() const { return m_picture; }
    ScanGeometry currentGeometry() const;
    QSize sizeHint() const override;

public slots:
    // Re-reads the line on the next pass of the event loop; edits come in bursts.
    void scheduleRefresh();
    void refresh();

signals:
    void refreshed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void watchLine();

    QPointer<ScheduleLine> m_line;
    ScanPicture m_picture;
    QTimer m_refreshTimer;
};
