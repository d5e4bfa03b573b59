/*
 * Edits one node of a BlockSet through three line edits and keeps no values of its own. Each
 * change of a field goes to the set as typed text; when an edit is finished, the set gets the text
 * again to read its value. The way back is refresh, which copies the set's texts into the fields
 * and so has to be called after the set changes. The set is held by a plain pointer and is not
 * owned here.
 */
#include "schedule/oneblock.h"

#include "schedule/blockset.h"
#include "widgets/fieldfit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int fieldMaxHeight = 20;
}

OneBlock::OneBlock(BlockSet *set, int index, QWidget *parent)
    : QFrame(parent)
    , m_set(set)
    , m_index(index)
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
    // Left without closing tags, because each tooltip adds its own ending.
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

    setLabelsVisible(false);
    // Filled before the signals are connected, so the first texts are not sent back to the set as
    // typing.
    refresh();

    // What is typed is the set's text at once (readers see the field as it stands); finishing
    // the edit is what reads the value and lets the points/delta chain follow.
    using Column = BlockSet::Column;
    const struct
    {
        QLineEdit *edit;
        Column column;
    } fields[] = {
        {m_startPos, Column::StartPos}, {m_points, Column::Points}, {m_delta, Column::Delta}};
    // Each lambda copies f, since the array is gone once the constructor returns. textChanged also
    // fires for setText, so a text that refresh puts in reaches setTypedText as well.
    for (const auto &f : fields) {
        connect(f.edit, &QLineEdit::textChanged, this,
                [this, f](const QString &text) { m_set->setTypedText(m_index, f.column, text); });
    }
    // editingFinished comes with Return or the loss of focus and not from setText, so filling a
    // field in refresh does not count as a finished edit.
    connect(m_startPos, &QLineEdit::editingFinished, this,
            [this] { m_set->editStartPos(m_index, m_startPos->text()); });
    connect(m_points, &QLineEdit::editingFinished, this,
            [this] { m_set->editPoints(m_index, m_points->text()); });
    connect(m_delta, &QLineEdit::editingFinished, this,
            [this] { m_set->editDelta(m_index, m_delta->text()); });
}

// Hidden labels take no room in the grid, so rows without titles are narrower.
void OneBlock::setLabelsVisible(bool visible)
{
    m_rem01->setVisible(visible);
    m_rem02->setVisible(visible);
    m_rem03->setVisible(visible);
}

// The position stays editable, because the end node has one too.
void OneBlock::setFieldsEnabled(bool enabled)
{
    m_points->setEnabled(enabled);
    m_delta->setEnabled(enabled);
}

QStringList OneBlock::widestTexts(int u)
{
    // Relative positions and steps of 0.3 eV near an edge take the most digits in A and deg.
    switch (u) {
    // The second text is the eV step divided by 1000: -0.333333 eV becomes -0.000333333 keV, which
    // needs more digits.
    case 1: // keV
        return {QStringLiteral("R-0.123456"), QStringLiteral("-0.000333333"),
                QStringLiteral("99999")};
    case 2: // A
        return {QStringLiteral("R-0.000608608"), QStringLiteral("-0.000608461"),
                QStringLiteral("-4.61336e-05")};
    case 3: // deg
        return {QStringLiteral("R-0.000432106"), QStringLiteral("-0.000432076"),
                QStringLiteral("-9.94536e-05")};
    default: // eV
        return {QStringLiteral("R-2999.99"), QStringLiteral("-0.333333"), QStringLiteral("99999"),
                QStringLiteral("39999.9")};
    }
}

void OneBlock::refresh()
{
    // m_fittedUnit starts at -1, so the call from the constructor fits the widths; later calls do
    // so only after a change of unit.
    if (m_set->unit() != m_fittedUnit) {
        // The three fields share the row's column: one width for all.
        m_fittedUnit = m_set->unit();
        const QStringList texts = widestTexts(m_fittedUnit);
        for (QLineEdit *e : {m_startPos, m_points, m_delta})
            fitLineEdit(e, texts);
    }
    // setText moves the cursor to the end and drops the selection and undo history, so a field
    // that already shows the text is left alone. Without this test, a refresh during typing would
    // disturb the operator.
    const auto show = [](QLineEdit *e, const QString &text) {
        if (e->text() != text)
            e->setText(text);
    };
    show(m_startPos, m_set->startPosText(m_index));
    show(m_points, m_set->pointsText(m_index));
    show(m_delta, m_set->deltaText(m_index));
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

// While the operator is still typing, this can differ from what the field shows, because the value
// is read only when the edit is finished.
double OneBlock::startEv() const
{
    return m_set->startEv(m_index);
}

bool OneBlock::isRelative() const
{
    return m_set->isRelative(m_index);
}

int OneBlock::points() const
{
    return m_set->points(m_index);
}

double OneBlock::delta() const
{
    return m_set->delta(m_index);
}

// Goes past the field to the set; the field shows the new text after the next refresh.
void OneBlock::setStartPosText(const QString &text)
{
    m_set->setStartPosText(m_index, text);
}

void OneBlock::setPointsText(const QString &text)
{
    m_set->setPointsText(m_index, text);
}

void OneBlock::setDeltaText(const QString &text)
{
    m_set->setDeltaText(m_index, text);
}
