#include "schedule/oneblock.h"

#include "core/units.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {
constexpr int fieldMaxHeight = 20;
}

OneBlock::OneBlock(QWidget *parent, int kind)
    : QFrame(parent)
{
    setWindowTitle(tr("One Block"));

    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);

    m_rem01 = new QLabel(tr("Start Pos."), this);
    m_rem01->setObjectName(QStringLiteral("Rem01"));
    m_rem02 = new QLabel(tr("Points"), this);
    m_rem02->setObjectName(QStringLiteral("Rem02"));
    m_rem03 = new QLabel(tr("delta"), this);
    m_rem03->setObjectName(QStringLiteral("Rem03"));

    m_startPos = new QLineEdit(this);
    m_startPos->setObjectName(QStringLiteral("StartPos"));
    m_points = new QLineEdit(this);
    m_points->setObjectName(QStringLiteral("Points"));
    m_delta = new QLineEdit(this);
    m_delta->setObjectName(QStringLiteral("Delta"));
    for (QLineEdit *e : {m_startPos, m_points, m_delta})
        e->setMaximumHeight(fieldMaxHeight);

    m_startPos->setToolTip(
        tr("<html><head/><body><p>Start(End) position of a node.</p><p>The value can be either "
           "absorute one or relative one to the absorption edge.</p><p>The relative value is "
           "anoted by 'R' like 'R-100', 'R+100', and 'R1000'.</p><p>The description 'R+' and 'R' "
           "mean the same.</p></body></html>"));
    const QString stepsHelp =
        tr("<html><head/><body><p>'Steps' is the number of the points in the node, while 'Delta' "
           "is diffrence between two sequential steps in the node.</p><p>When one of them is "
           "given, the other is fixed by &quot;Delta = ( End - Start ) / Steps&quot; or "
           "&quot;Steps = (End - Start) / Delta&quot;.</p>");
    m_points->setToolTip(stepsHelp + QStringLiteral("<p><br/></p></body></html>"));
    m_delta->setToolTip(stepsHelp + QStringLiteral("</body></html>"));

    grid->addWidget(m_rem01, 0, 0);
    grid->addWidget(m_startPos, 0, 1);
    grid->addWidget(m_rem02, 1, 0);
    grid->addWidget(m_points, 1, 1);
    grid->addWidget(m_rem03, 2, 0);
    grid->addWidget(m_delta, 2, 1);

    setKind(kind);

    connect(m_startPos, &QLineEdit::editingFinished, this, &OneBlock::startPosEdited);
    connect(m_points, &QLineEdit::editingFinished, this, &OneBlock::pointsEdited);
    connect(m_delta, &QLineEdit::editingFinished, this, &OneBlock::deltaEdited);
}

double OneBlock::unitValue(int u, double eV)
{
    return unitValueWithD(u, eV, units.d);
}

double OneBlock::toKeV(int u, double v)
{
    return toKeVWithD(u, v, units.d);
}

QString OneBlock::nodeText(int unit, bool relative, double startEv, double edgeEv)
{
    double x = unitValue(unit, startEv);
    if (relative)
        x -= unitValue(unit, edgeEv);
    return (relative ? QStringLiteral("R") : QString()) + QString::number(x, 'g', 6);
}

void OneBlock::readEvText(const QString &text, double edgeEv, bool *relative, double *startEv)
{
    if (text.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)) {
        *relative = true;
        *startEv = edgeEv + text.mid(1).toDouble();
    } else {
        *relative = false;
        *startEv = text.toDouble();
    }
}

void OneBlock::setKind(int kind)
{
    const bool fields = kind != 2;
    setLabelsVisible(kind == 0);
    m_points->setEnabled(fields);
    m_delta->setEnabled(fields);
}

void OneBlock::setLabelsVisible(bool visible)
{
    m_rem01->setVisible(visible);
    m_rem02->setVisible(visible);
    m_rem03->setVisible(visible);
}

int OneBlock::points() const
{
    return readPoints(m_points->text());
}

double OneBlock::delta() const
{
    return readDelta(m_delta->text());
}

QString OneBlock::startPosText() const
{
    return m_startPos->text();
}

QString OneBlock::pointsText() const
{
    return m_points->text();
}

QString OneBlock::deltaText() const
{
    return m_delta->text();
}

void OneBlock::setStartText(const QString &text)
{
    readEvText(text, m_edgeEv, &m_relative, &m_startEv);
    showNode();
}

void OneBlock::setPoints(int n)
{
    const QString text = formatPoints(n);
    if (text == m_points->text())
        return;
    m_points->setText(text);
    emit newPoints();
}

void OneBlock::setDelta(double x)
{
    const QString text = formatDelta(x);
    if (text == m_delta->text())
        return;
    m_delta->setText(text);
    emit newDelta();
}

void OneBlock::setStartPosText(const QString &text)
{
    if (text == m_startPos->text())
        return;
    m_startPos->setText(text);
    startPosEdited();
}

void OneBlock::setPointsText(const QString &text)
{
    if (text == m_points->text())
        return;
    m_points->setText(text);
    pointsEdited();
}

void OneBlock::setDeltaText(const QString &text)
{
    if (text == m_delta->text())
        return;
    m_delta->setText(text);
    deltaEdited();
}

void OneBlock::restoreTexts(const QString &startPos, const QString &points, const QString &delta)
{
    m_startPos->setText(startPos);
    m_points->setText(points);
    m_delta->setText(delta);
}

void OneBlock::startPosEdited()
{
    const QString text = m_startPos->text();
    if (text.startsWith(QLatin1Char('R'), Qt::CaseInsensitive)) {
        m_relative = true;
        const double v = text.mid(1).toDouble();
        if (m_unit == 0 || m_unit == 1)
            m_startEv = m_edgeEv + toKeV(m_unit, v) * 1000;
        else // in Å and deg the offset is a difference of the shown quantity
            m_startEv = toKeV(m_unit, unitValue(m_unit, m_edgeEv) + v) * 1000;
    } else {
        m_relative = false;
        m_startEv = toKeV(m_unit, text.toDouble()) * 1000;
    }
    emit newStartPos();
}

void OneBlock::pointsEdited()
{
    emit newPoints();
}

void OneBlock::deltaEdited()
{
    emit newDelta();
}

void OneBlock::showNode()
{
    m_startPos->setText(nodeText(m_unit, m_relative, m_startEv, m_edgeEv));
}
