/*
 * Builds the panel of flag indicators and two message lines, and holds the flag values behind
 * them. One table drives the constructor, which makes a label per row and files it under its flag,
 * and the two static lookups for name and text. After that a flag change takes one path: setFlag()
 * stores the value, recolours the label and then signals a real change. The message lines are
 * independent of the flags, so setting or clearing one leaves the other as it was.
 */
#include "exec/execctrl.h"

#include "widgets/elidinglabel.h"
#include "widgets/stylesheet.h"

#include <QGridLayout>
#include <QLabel>

namespace {

struct IndicatorDef
{
    // Serves as the index into both the flag array and the label array, so table rows may stand in
    // any order.
    ExecCtrl::Flag flag;
    const char *name;
    const char *text;
    int row;
    int column;
};

// Each flag needs a row here, or it has no label and its name and text come back empty. The
// translation context must stay "ExecCtrl", since tr() looks the texts up under the class name.
// Column pairs related items: ErrSHolderMove at row 2, column 4 sits below SHolderMoving at row 0,
// column 4.
const IndicatorDef indicatorDefs[] = {
    {ExecCtrl::TargetReady, "TargetReady", QT_TRANSLATE_NOOP("ExecCtrl", "Target is Ready"), 0, 0},
    {ExecCtrl::InXAFSMeas, "InXAFSMeas", QT_TRANSLATE_NOOP("ExecCtrl", "In XAFS Meas"), 0, 1},
    {ExecCtrl::MonoChanging, "MonoChanging",
     QT_TRANSLATE_NOOP("ExecCtrl", "Monochromator is Changing"), 0, 2},
    {ExecCtrl::ICGasesChanging, "ICGasesChanging",
     QT_TRANSLATE_NOOP("ExecCtrl", "IC Gases Changing"), 0, 3},
    {ExecCtrl::SHolderMoving, "SHolderMoving",
     QT_TRANSLATE_NOOP("ExecCtrl", "Sample Holder is Moving"), 0, 4},
    {ExecCtrl::DarkMeasuring, "DarkMeasuring", QT_TRANSLATE_NOOP("ExecCtrl", "Dark is in Meas"), 0,
     5},
    {ExecCtrl::BusyAskingBlockNum, "BusyAskingBlockNum",
     QT_TRANSLATE_NOOP("ExecCtrl", "Busy Asking Block Num"), 0, 6},
    {ExecCtrl::ErrRemote, "ErrRemote", QT_TRANSLATE_NOOP("ExecCtrl", "Err Remote"), 0, 7},
    {ExecCtrl::MainThMoving, "MainThMoving", QT_TRANSLATE_NOOP("ExecCtrl", "Main Th is Moving"), 2,
     0},
    {ExecCtrl::ErrStartingXafsMeas, "ErrStartingXafsMeas",
     QT_TRANSLATE_NOOP("ExecCtrl", "Err In Starting XAFS Meas"), 2, 1},
    {ExecCtrl::HOCMChanging, "HOCMChanging",
     QT_TRANSLATE_NOOP("ExecCtrl", "Higer Order Cut is Changing"), 2, 2},
    {ExecCtrl::ErrSHolderMove, "ErrSHolderMove",
     QT_TRANSLATE_NOOP("ExecCtrl", "Err Sample Holder Move"), 2, 4},
};

} // namespace

ExecCtrl::ExecCtrl(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ExecCtrl"));
    setWindowTitle(tr("Frame"));
    resize(1440, 119);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);

    for (const IndicatorDef &def : indicatorDefs) {
        auto *label = new QLabel(tr(def.text), this);
        label->setObjectName(QLatin1String(def.name));
        label->setFrameShape(QFrame::StyledPanel);
        if (def.flag == TargetReady)
            label->setFrameShadow(QFrame::Plain);
        grid->addWidget(label, def.row, def.column);
        m_indicators[def.flag] = label;
        setStat(label, false);
    }

    // The placeholders exist only in the form; the panel starts with both labels empty.
    // Both show what the node sent: plain text, elided, never widening the window.
    m_errMsg = new ElidingLabel(this);
    m_errMsg->setText(tr("Err Starting XAFS Meas Msg will be here"));
    m_errMsg->setObjectName(QStringLiteral("ErrMsg"));
    m_errMsg->setFrameShape(QFrame::StyledPanel);
    // Spans columns 0 to 7, the full width of the upper indicator row.
    grid->addWidget(m_errMsg, 12, 0, 1, 8);
    m_errRemoteMsg = new ElidingLabel(this);
    m_errRemoteMsg->setText(tr("Err Remote Msg will be here."));
    m_errRemoteMsg->setObjectName(QStringLiteral("ErrRemoteMsg"));
    m_errRemoteMsg->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(m_errRemoteMsg, 14, 0, 1, 8);
    m_errMsg->clear();
    m_errRemoteMsg->clear();
}

// FlagCount is one past the last valid index, so it reads as false like other out-of-range values.
bool ExecCtrl::flag(Flag f) const
{
    return f >= 0 && f < FlagCount && m_flags[f];
}

void ExecCtrl::setFlag(Flag f, bool on)
{
    if (f < 0 || f >= FlagCount)
        return;
    // Compared before the store, because afterwards the old value is gone. Setting a flag that is
    // already on emits nothing.
    const bool changed = m_flags[f] != on;
    m_flags[f] = on;
    setStat(m_indicators[f], on);
    // Emitted last, so a slot that calls flag() or looks at the indicator finds the new state.
    if (changed)
        emit flagChanged(f, on);
}

const char *ExecCtrl::flagName(Flag f)
{
    for (const IndicatorDef &def : indicatorDefs) {
        if (def.flag == f)
            return def.name;
    }
    return "";
}

QString ExecCtrl::flagText(Flag f)
{
    for (const IndicatorDef &def : indicatorDefs) {
        if (def.flag == f)
            return tr(def.text);
    }
    return QString();
}

// The label stays owned by the panel; callers must not delete it.
QLabel *ExecCtrl::indicator(Flag f) const
{
    return (f >= 0 && f < FlagCount) ? m_indicators[f] : nullptr;
}

void ExecCtrl::setErrMsg(const QString &msg)
{
    m_errMsg->setOutsideText(msg);
}

QString ExecCtrl::errMsg() const
{
    return m_errMsg->text();
}

void ExecCtrl::setErrRemoteMsg(const QString &msg)
{
    m_errRemoteMsg->setOutsideText(msg);
}

QString ExecCtrl::errRemoteMsg() const
{
    return m_errRemoteMsg->text();
}

const char *ExecCtrl::onStyle()
{
    return "background-color: rgb(211, 255, 241);";
}

const char *ExecCtrl::offStyle()
{
    return "background-color: rgb(176, 192, 192);";
}

void ExecCtrl::setStat(QWidget *p, bool f)
{
    // Covers a flag without a table row, whose label pointer is still null.
    if (!p)
        return;
    const QString style = QLatin1String(f ? onStyle() : offStyle());
    setStyleSheetIfChanged(p, style);
}
