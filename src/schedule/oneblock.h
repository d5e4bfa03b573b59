#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;

// One node row of a block set: the node's position and, for every node but the end node, the
// points and delta of the block that starts there. Positions are kept in eV (startEv) and shown
// in the row's unit, absolute or relative to the edge ("R" notation).
class OneBlock : public QFrame
{
    Q_OBJECT
public:
    // Row kinds: 0 labels shown, fields enabled; 1 labels hidden, fields enabled;
    // 2 labels hidden, Points and Delta disabled (end node).
    explicit OneBlock(QWidget *parent = nullptr, int kind = 1);

    // Value of energy E (eV) in unit u: 0 eV, 1 keV, 2 Å, 3 deg (-1 when the crystal cannot
    // reach it); 0 for any other unit. Angles use the shared lattice spacing units.d.
    static double unitValue(int u, double eV);
    // Energy in keV of a value v given in unit u; 0 for any other unit.
    static double toKeV(int u, double v);

    // The field formats, shared with the block set's rows that are not built yet.
    static QString nodeText(int unit, bool relative, double startEv, double edgeEv);
    // A position text in eV: "R"/"r" + offset from edgeEv, or an absolute energy.
    static void readEvText(const QString &text, double edgeEv, bool *relative, double *startEv);
    static QString formatPoints(int n) { return QString::number(n); }
    static QString formatDelta(double x) { return QString::number(x, 'g', 6); }
    static int readPoints(const QString &text) { return text.toInt(); }
    static double readDelta(const QString &text) { return text.toDouble(); }

    void setKind(int kind);
    void setLabelsVisible(bool visible);

    int unit() const { return m_unit; }
    void setUnit(int u) { m_unit = u; }
    bool isRelative() const { return m_relative; }
    void setRelative(bool relative) { m_relative = relative; }
    double startEv() const { return m_startEv; }
    void setStartEv(double eV) { m_startEv = eV; }
    double edgeEv() const { return m_edgeEv; }
    void setEdgeEv(double eV) { m_edgeEv = eV; }

    int points() const;   // Points text as a decimal integer, 0 when it is none
    double delta() const; // Delta text as a number, 0 when it is none

    QString startPosText() const;
    QString pointsText() const;
    QString deltaText() const;

    // Position from a text in eV: "R"/"r" + offset from the edge, or an absolute energy.
    // Redisplays the node; emits nothing.
    void setStartText(const QString &text);
    // These emit newPoints() / newDelta() only when the field's text changes.
    void setPoints(int n);
    void setDelta(double x);

    // Text setters used when a schedule is read: when the text changes they act as if the
    // operator had finished editing the field (position parsed in the row's unit).
    void setStartPosText(const QString &text);
    void setPointsText(const QString &text);
    void setDeltaText(const QString &text);
    // The three texts as they were, with no reaction and no signal.
    void restoreTexts(const QString &startPos, const QString &points, const QString &delta);

    QLineEdit *startPosEdit() const { return m_startPos; }
    QLineEdit *pointsEdit() const { return m_points; }
    QLineEdit *deltaEdit() const { return m_delta; }

signals:
    void newStartPos();
    void newPoints();
    void newDelta();

public slots:
    void startPosEdited();
    void pointsEdited();
    void deltaEdited();
    void showNode();

private:
    QLineEdit *m_startPos = nullptr;
    QLineEdit *m_points = nullptr;
    QLineEdit *m_delta = nullptr;
    QLabel *m_rem01 = nullptr;
    QLabel *m_rem02 = nullptr;
    QLabel *m_rem03 = nullptr;
    int m_unit = 0;
    bool m_relative = false;
    double m_startEv = 0;
    double m_edgeEv = 0;
};
