/*
 * Runs a list of schedule lines one after another by sending text commands to the node through a
 * relay. setup() has to come before start(); from there startOneSchedule() picks the next checked
 * line and starts a timer, and ticExec() carries the line through its stages, one step per tick.
 * Flags in the ExecCtrl panel hold the steps back while a prompt, a move or a measurement is open,
 * and the slots near the end of the code clear them. m_last and m_current describe the beamline
 * before and during the line, and their difference decides which prompts and moves are needed. A
 * line ends in nextLine() or failLine(), the run in stop().
 */
#include "exec/exec.h"

#include "core/nodeblocks.h"
#include "relay/orvel.h"
#include "schedule/scheduleline.h"

#include <QLocale>
#include <QTimer>

Q_LOGGING_CATEGORY(lcExec, "tolvane.exec")

namespace {

// Also the longest delay, apart from event-loop load, between a flag being cleared and the next
// stage.
constexpr int tickMs = 10;
// Commands of one name sent and not answered that are remembered (a line sends at most 11).
constexpr int maxUnanswered = 64;

// Reals go to the node in the shortest form that reads back to the same double.
QString real(double x)
{
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
}

// Gives an empty text for an edge number without a name, so a prompt can still be built.
QString edgeName(int edge)
{
    return xrayDataBase.edgeNames().value(edge);
}

// The old element and edge fill %1 and %2, the new ones %3 and %4. The macro only marks the text
// for translation under the context "Exec"; tr() looks it up when the prompt is made.
const char *const icGasesText = QT_TRANSLATE_NOOP(
    "Exec", "ICGases Changing.\nThe Target Edge is changing (from %1-%2 to %3-%4).\n"
            "Do any action for that.\nThen Click Ok.");
const char *const hocText = QT_TRANSLATE_NOOP(
    "Exec", "Higher Order Cut Mirror Mode Should Change\nfrom Mode %1(%2[eV]-%3[eV]) to Mode "
            "%4(%5[eV]-%6[eV]).\nDo any action for that.\nThen Click Ok.");
// Used when either mode is outside its table: %2 and %4 then take a whole phrase, a range or
// "range not configured".
const char *const hocUnconfiguredText = QT_TRANSLATE_NOOP(
    "Exec", "Higher Order Cut Mirror Mode Should Change\nfrom Mode %1(%2) to Mode %3(%4).\n"
            "Do any action for that.\nThen Click Ok.");
// Placeholders have to keep the order of the mirror texts above, since modePrompt() fills both
// pairs.
const char *const monoText = QT_TRANSLATE_NOOP(
    "Exec", "Monochromator Mode Should Change\nfrom Mode %1(%2[eV]-%3[eV]) to Mode "
            "%4(%5[eV]-%6[eV]).\nDo any action for that.\nThen Click Ok.");
const char *const monoUnconfiguredText =
    QT_TRANSLATE_NOOP("Exec", "Monochromator Mode Should Change\nfrom Mode %1(%2) to Mode %3(%4).\n"
                              "Do any action for that.\nThen Click Ok.");

} // namespace

Exec::Exec(QObject *parent)
    : QObject(parent)
    , m_ctrl(new ExecCtrl)
{
}

Exec::~Exec()
{
    delete m_timer;
    // The main window may have put the panel into its layout; then it may already be gone.
    delete m_ctrl.data();
}

// A stage without a name of its own shows the text of NotInExec.
QString Exec::stageName(Stage stage) const
{
    return m_stageNames.value(stage, m_stageNames.value(Stage::NotInExec));
}

// May be called again to change the relay or the target channel; the timer and its connections are
// kept, while the position in the schedule goes back to the first line.
void Exec::setup(Orvel *s, const QString &targetCh)
{
    // Without this a second setup() with the same relay would send every command twice.
    if (m_relay)
        disconnect(this, &Exec::sendCmd, m_relay.data(), &Orvel::sendCmd);
    m_relay = s;
    m_targetCh = targetCh;
    // Translated here, so the names follow the language in force when setup() is called.
    m_stageNames = {
        {Stage::Initialize, tr("Initialize")},
        {Stage::SelectEdge, tr("Selecting Edge")},
        {Stage::Move, tr("Move Mono. and S. Holder")},
        {Stage::ScanMode, tr("Selecting Quick/Step Mode")},
        {Stage::FileName, tr("Setting File-Name / Comments")},
        {Stage::Blocks, tr("Setting Block Params")},
        {Stage::MeasTimes, tr("Setting Meas. Time")},
        {Stage::Dark, tr("Measuring Dark")},
        {Stage::Measuring, tr("In Meas.")},
        {Stage::LineEnd, tr("One Meas. End")},
        {Stage::NotInExec, tr("Not In Exec")},
    };
    if (m_relay)
        connect(this, &Exec::sendCmd, m_relay.data(), &Orvel::sendCmd);
    m_running = false;
    m_lineIndex = 0;
    m_stage = Stage::Initialize;
    m_ctrl->setFlag(ExecCtrl::TargetReady, false);
    m_ctrl->setFlag(ExecCtrl::SHolderMoving, false);
    m_ctrl->setFlag(ExecCtrl::MainThMoving, false);
    m_ctrl->setFlag(ExecCtrl::InXAFSMeas, false);
    m_ctrl->setFlag(ExecCtrl::ErrStartingXafsMeas, false);
    m_ctrl->setErrMsg(QString());
    m_ctrl->setFlag(ExecCtrl::BusyAskingBlockNum, false);
    m_blockNum = 1;
    // Done once only: a second connection of execNext would start each line twice.
    if (!m_timer) {
        connect(this, &Exec::execNext, this, &Exec::startOneSchedule);
        m_timer = new QTimer;
        m_timer->setInterval(tickMs);
        connect(m_timer, &QTimer::timeout, this, &Exec::ticExec);
    } else {
        m_timer->stop();
    }
    m_prompterCount = 0;
}

// Does nothing during a run. The slot behind execNext runs directly inside the emit, so with no
// checked line left the run may already be over when this returns.
void Exec::start(Exec::ResumeMode mode, QList<ScheduleLine *> ss)
{
    if (m_running)
        return;
    if (!m_timer) {
        qCWarning(lcExec) << "start before setup ignored";
        return;
    }
    // With m_lineIndex at 2, FromHere begins at line index 2, FromInit at 0 and FromNext at 3. An
    // index past the end is no error: startOneSchedule() then ends the run at once.
    switch (mode) {
    case FromHere:
        m_stage = Stage::Initialize;
        break;
    case FromInit:
        m_stage = Stage::Initialize;
        m_lineIndex = 0;
        break;
    case FromNext:
        m_stage = Stage::Initialize;
        m_lineIndex += 1;
        break;
    }
    // Has to be set before execNext is emitted, because startOneSchedule() ignores the signal
    // otherwise.
    m_running = true;
    m_endReason.clear();
    m_failedLines.clear();
    m_unanswered.clear();
    m_staleAnswers.clear();
    m_lineList.clear();
    for (ScheduleLine *line : ss)
        m_lineList.append(line);
    // Whatever stood at the beamline before this start is unknown: the first line executed
    // now raises every prompt and sends both moves.
    m_last = SetupState();
    m_current = SetupState();
    send(QStringLiteral("SetTolvane 1"));
    emit execNext();
}

// ok is true for a finished schedule, a requested end and a line held back by the gate, false for
// a failure. m_lineIndex is kept, so start(FromHere) can take up the run at that place.
void Exec::stop(bool ok)
{
    if (!m_running)
        return;
    // Cleared first: a slot that calls stop() again from one of the signals below returns at once,
    // and finished() goes out only once per run.
    m_running = false;
    m_timer->stop();
    send(QStringLiteral("Stop"));
    send(QStringLiteral("SetTolvane 0"));
    // A request for the run that has just ended is not one for the next run.
    setStopAfterLine(false);
    emit currentStage(stageName(Stage::NotInExec));
    // Last, when everything is settled, so that a receiver may start the next run from its slot.
    emit finished(ok);
}

// Takes effect with start(FromHere); FromInit overrides the index and FromNext adds one to it. The
// upper end isn't checked, see start().
bool Exec::setResumeLine(int idx)
{
    if (m_running || idx < 0)
        return false;
    m_lineIndex = idx;
    m_stage = Stage::Initialize;
    return true;
}

// Silent when nothing changes, so a check box connected both ways doesn't echo.
void Exec::setStopAfterLine(bool f)
{
    if (f == m_stopAfterLine)
        return;
    m_stopAfterLine = f;
    emit stopAfterLineChanged(f);
}

void Exec::logUnlessSkipped(const QString &reason)
{
    // A line given up is logged by failLine() with the reason in it.
    if (m_failurePolicy == LineFailurePolicy::StopRun)
        emit log(reason, QColor(Qt::red));
}

// Ends the run or gives up just this line, depending on the failure policy. The skip path has to
// leave no flag, timer or expected answer behind that the next line would take for its own.
void Exec::failLine(const QString &reason)
{
    if (!m_running)
        return;
    const int idx = m_lineIndex;
    emit lineFailed(idx, reason);
    // A receiver of lineFailed() may have stopped the run already; stop() then returns without a
    // second finished().
    if (m_failurePolicy == LineFailurePolicy::StopRun || !m_running) {
        stop(false);
        return;
    }
    m_timer->stop();
    m_failedLines.append(idx);
    emit log(tr("Line %1 failed: %2; the run goes on with the next line.")
                 .arg(QString::number(idx + 1), reason.trimmed()),
             QColor(Qt::red));
    // Whatever the node still does for the line is ended; its pending events would otherwise
    // hold the next line.
    send(QStringLiteral("Stop"));
    // The three prompt flags are left alone: a prompt still open holds the next line until the
    // operator answers it.
    m_ctrl->setFlag(ExecCtrl::InXAFSMeas, false);
    m_ctrl->setFlag(ExecCtrl::DarkMeasuring, false);
    m_ctrl->setFlag(ExecCtrl::BusyAskingBlockNum, false);
    m_ctrl->setFlag(ExecCtrl::MainThMoving, false);
    m_ctrl->setFlag(ExecCtrl::SHolderMoving, false);
    // Past its moves the beamline stands as the failed line set it up; before them nothing is
    // known, and the next line raises every prompt and makes both moves.
    m_last = m_stage >= Stage::ScanMode ? m_current : SetupState();
    // Answers still to come belong to the line given up: a refusal among them is no fault of
    // the next line.
    for (auto it = m_unanswered.cbegin(); it != m_unanswered.cend(); ++it)
        m_staleAnswers[it.key()] = int(it.value().size());
    // Has to come last, since it can start the next line before it returns and that line already
    // uses the state set above.
    nextLine();
}

// The index moves on before the stop request is looked at. After line index 4 it is 5, which is
// both the number shown to the user for the finished line and the place to resume from.
void Exec::nextLine()
{
    m_lineIndex += 1;
    if (m_stopAfterLine) {
        m_endReason =
            tr("The run ended after line %1, as asked (Stop After This Line).").arg(m_lineIndex);
        stop(true);
        return;
    }
    emit execNext();
}

void Exec::showExecStat(bool f)
{
    if (m_ctrl)
        m_ctrl->setVisible(f);
}

// Finds the next line to execute, starting with the current index, and leaves the stages to the
// timer.
void Exec::startOneSchedule()
{
    if (!m_running)
        return;
    // Unchecked lines are skipped without an executing() signal; a loop rather than a
    // re-entering signal, so a long run of them cannot exhaust the stack.
    while (m_lineIndex < m_lineList.size()) {
        const ScheduleLine *line = m_lineList.at(m_lineIndex);
        if (line && line->isExec())
            break;
        m_lineIndex += 1;
    }
    // Also the way an empty schedule, or one without checked lines, ends: as a success.
    if (m_lineIndex >= m_lineList.size()) {
        stop(true);
        return;
    }
    // The gate is optional. An empty answer lets the line start; a text ends the whole run without
    // counting as a failure. m_lineIndex stays on the refused line, so a later start(FromHere)
    // tries it again.
    if (m_lineGate) {
        const QString why = m_lineGate(m_lineIndex);
        if (!why.isEmpty()) {
            m_endReason = why;
            emit lineNotStarted(m_lineIndex, why);
            stop(true);
            return;
        }
    }
    emit executing(m_lineIndex);
    // Errors shown for the previous line are wiped here, so a message about a skipped line lasts
    // on the panel only until the next one starts.
    m_ctrl->setFlag(ExecCtrl::ErrStartingXafsMeas, false);
    m_ctrl->setErrMsg(QString());
    m_ctrl->setFlag(ExecCtrl::ErrSHolderMove, false);
    m_stage = Stage::Initialize;
    m_timer->start();
}

// One raised flag is enough to hold the run at its stage. The error flags and TargetReady aren't
// among them, so they don't delay anything by themselves.
bool Exec::waiting() const
{
    return m_ctrl->flag(ExecCtrl::ICGasesChanging) || m_ctrl->flag(ExecCtrl::HOCMChanging) ||
           m_ctrl->flag(ExecCtrl::MonoChanging) || m_ctrl->flag(ExecCtrl::DarkMeasuring) ||
           m_ctrl->flag(ExecCtrl::InXAFSMeas) || m_ctrl->flag(ExecCtrl::MainThMoving) ||
           m_ctrl->flag(ExecCtrl::SHolderMoving) || m_ctrl->flag(ExecCtrl::BusyAskingBlockNum);
}

// m_stage names the stage still to be run, not the one last done. Stages joined by a fall-through
// run in the same tick because nothing has to be waited for between them; a break gives the flags
// a chance to hold the next stage.
void Exec::ticExec()
{
    if (!m_running || waiting())
        return;
    ScheduleLine *line = m_lineList.value(m_lineIndex);
    if (!line) {
        // The line went away under the run; go on with the next one.
        qCWarning(lcExec) << "schedule line" << m_lineIndex << "no longer exists";
        // Goes round nextLine(), so a request to stop after the line isn't used up by a line that
        // has vanished.
        m_lineIndex += 1;
        emit execNext();
        return;
    }
    emit currentStage(stageName(m_stage));

    switch (m_stage) {
    case Stage::Initialize:
        stageInitialize(line);
        m_stage = Stage::SelectEdge;
        Q_FALLTHROUGH();
    // Runs even with prompts from the stage above still open; it is the Move stage that waits for
    // the operator's answers.
    case Stage::SelectEdge:
        stageSelectEdge(line);
        m_stage = Stage::Move;
        break;
    case Stage::Move:
        stageMove(line);
        m_stage = Stage::ScanMode;
        break;
    case Stage::ScanMode:
        stageScanMode(line);
        m_stage = Stage::FileName;
        Q_FALLTHROUGH();
    case Stage::FileName:
        stageFileName(line);
        m_stage = Stage::Blocks;
        Q_FALLTHROUGH();
    case Stage::Blocks:
        // No stage is assigned after this call. If the block file can't be read and the policy
        // skips the line, the next line may already be set up with its own stage, which must not
        // be overwritten.
        stageBlocks(line);
        break;
    case Stage::MeasTimes:
        stageMeasTimes(line);
        m_stage = Stage::Dark;
        break;
    case Stage::Dark:
        stageDark(line);
        m_stage = Stage::Measuring;
        break;
    case Stage::Measuring:
        send(QStringLiteral("Start"));
        // Raised here and not left to the node's report, since the next tick would otherwise take
        // the line as finished before the measurement has begun.
        m_ctrl->setFlag(ExecCtrl::InXAFSMeas, true);
        m_stage = Stage::LineEnd;
        break;
    case Stage::LineEnd:
        // Only a completed line becomes the reference for the next one; failLine() sets its own.
        m_last = m_current;
        nextLine();
        break;
    default:
        break;
    }
}

void Exec::stageInitialize(ScheduleLine *line)
{
    m_current = SetupChange::of(line);
    // Before the first line of a run there is no old state, so the prompts name the new values on
    // both sides. prompts() still gets m_last itself, because it has to see that nothing is known
    // yet.
    const SetupState &old = m_last.valid ? m_last : m_current;
    for (PromptType p : SetupChange::prompts(m_current, m_last)) {
        switch (p) {
        case ICGases:
            changeSetupICGases(m_current.atom, old.atom, m_current.edge, old.edge);
            break;
        case HOCMMode:
            changeSetupHOCMMode(m_current.hocMode, old.hocMode);
            break;
        case MonoMode:
            changeSetupMonoMode(m_current.monoMode, old.monoMode);
            break;
        }
    }
}

void Exec::stageSelectEdge(ScheduleLine *line)
{
    send(QStringLiteral("SelectAtom %1").arg(line->atomNumber()));
    send(QStringLiteral("SelectEdge %1").arg(line->edgeNo()));
}

// Both moves can run at the same time: each raises its own flag, and ScanMode waits until both are
// down.
void Exec::stageMove(ScheduleLine *line)
{
    // Read again: the operator may have edited the line while its prompts were open.
    m_current.startEv = SetupChange::startEvOf(line);
    m_current.holder = SetupChange::holderOf(line);
    const SetupState &old = m_last.valid ? m_last : m_current;

    // Starts are compared in eV and sent in keV whatever unit the blocks are shown in.
    emit log(tr("ExecP = %1, new Start = %2, old Start = %3")
                 .arg(QString::number(m_lineIndex), real(m_current.startEv), real(old.startEv)),
             QColor(Qt::red));
    // The flag goes up before the command, so a report that arrives during the send can still
    // clear it. A start at 8900 eV is sent as "SetCurrentEnergy 8.9".
    if (SetupChange::monoMoves(m_current, m_last)) {
        m_ctrl->setFlag(ExecCtrl::MainThMoving, true);
        send(QStringLiteral("SetCurrentEnergy %1").arg(real(m_current.startEv / 1000)));
    }
    emit log(tr("ExecP = %1, new Holder = %2, old Holder = %3")
                 .arg(QString::number(m_lineIndex), m_current.holder, old.holder),
             QColor(Qt::red));
    if (SetupChange::holderMoves(m_current, m_last)) {
        m_ctrl->setFlag(ExecCtrl::SHolderMoving, true);
        send(QStringLiteral("MoveSHolderTo %1").arg(m_current.holder));
    }
}

void Exec::stageScanMode(ScheduleLine *line)
{
    const int scanType = line->scanType();
    // The sense is turned round: scan type 0 is sent as 1, every other type as 0.
    send(QStringLiteral("SetXafsMode %1").arg(scanType == 0 ? 1 : 0));
    send(QStringLiteral("SelectXafsMeasMode %1").arg(measModeCode(line->measMode(), scanType)));
}

void Exec::stageFileName(ScheduleLine *line)
{
    const QString dataFile = line->dataFile();
    qCDebug(lcExec) << "sending file name" << dataFile;
    send(QStringLiteral("SetXafsFileName %1").arg(dataFile));
    send(QStringLiteral("SetXafsMeasComment %1").arg(line->comment()));
}

// Sets the next stage itself: MeasTimes after asking for the block number, Dark after user
// blocks,
// unchanged for an unknown block set type.
bool Exec::stageBlocks(ScheduleLine *line)
{
    // Type 0 names a layout and asks the node how many blocks it has. Type 1 loads the blocks from
    // a file and then goes on as type 2, which sends the line's blocks one by one.
    switch (line->blockDefType()) {
    case 0: {
        send(QStringLiteral("SelectXafsMeasType %1")
                 .arg(wireValue(nodeBlockTypeOfLayout(line->stdBlockType()))));
        // Holds MeasTimes until setReceivedBlockNum() has stored the count that stage loops over.
        m_ctrl->setFlag(ExecCtrl::BusyAskingBlockNum, true);
        send(QStringLiteral("GetBlockNum"));
        m_stage = Stage::MeasTimes;
        return true;
    }
    case 1:
        // Running on with the blocks the line held before would measure the wrong scan.
        if (!line->loadBlockDefFile()) {
            const QString msg =
                (m_failurePolicy == LineFailurePolicy::SkipLine
                     ? tr("Can't read the block-definition file \"%1\" of line %2 (%3).")
                     : tr("Can't read the block-definition file \"%1\" of line %2 "
                          "(%3); the run is stopped."))
                    .arg(line->blockDefFile(), QString::number(m_lineIndex + 1),
                         line->blockFileError());
            m_ctrl->setErrMsg(msg);
            logUnlessSkipped(msg);
            failLine(msg);
            return false;
        }
        Q_FALLTHROUGH();
    case 2: {
        const BlockSet &blocks = line->currentBlocks();
        int n = line->blocks();
        // Block i ends where row i + 1 starts, so the last row only closes the block before it.
        // Four rows make three blocks, and a line asking for five is cut to three.
        const int available = blocks.rowCount() - 1;
        if (n > available) {
            qCWarning(lcExec) << "line" << m_lineIndex << "asks for" << n << "blocks, has"
                              << available;
            // An empty set would give -1 here; it is sent as 0 blocks.
            n = qMax(available, 0);
        }
        send(QStringLiteral("SetBlockUnit %1").arg(line->blockUnit()));
        send(QStringLiteral("SetBlockNum %1").arg(n));
        for (int i = 0; i < n; ++i) {
            // The arguments are index, start, end, a constant 0, time and points. Rows starting at
            // 8800 and 8900 with time 1 and 20 points give "SetBlock 0 8800 8900 0 1 20".
            send(QStringLiteral("SetBlock %1 %2 %3 %4 %5 %6")
                     .arg(QString::number(i), real(blocks.startInUnit(i)),
                          real(blocks.startInUnit(i + 1)), QString::number(0),
                          real(line->measTime(i)), real(blocks.points(i))));
        }
        send(QStringLiteral("SetXafsFileName %1").arg(line->dataFile()));
        // MeasTimes is passed over because each SetBlock already carries its time.
        m_stage = Stage::Dark;
        return true;
    }
    default:
        return false;
    }
}

// Block indexes are sent from 0. m_blockNum was limited to 1 up to maxBlockNum when the node's
// answer came in.
void Exec::stageMeasTimes(ScheduleLine *line)
{
    for (int i = 0; i < m_blockNum; ++i)
        send(QStringLiteral("SetMeasTime %1 %2").arg(QString::number(i), real(line->measTime(i))));
}

// Only mode 1 measures dark now, and its flag holds the Start command until setInDarkMeas(false).
// Mode 2 sends just the mode, any other value nothing at all.
void Exec::stageDark(ScheduleLine *line)
{
    switch (line->measDark()) {
    case 1:
        m_ctrl->setFlag(ExecCtrl::DarkMeasuring, true);
        send(QStringLiteral("SetMeasDarkTime %1").arg(10));
        send(QStringLiteral("MeasDark"));
        send(QStringLiteral("SetMeasDarkMode %1").arg(1));
        break;
    case 2:
        // The node's own meaning of mode 1; "N" sends the same value as "Y".
        send(QStringLiteral("SetMeasDarkMode %1").arg(1));
        break;
    default:
        break;
    }
}

// Every command goes out through here. During a run, those that set up the measurement are also
// remembered in full under their first word, so that a refusal can quote the exact command; this
// happens before the emit, in time for an immediate answer.
void Exec::send(const QString &cmd)
{
    const QString name = cmd.section(QLatin1Char(' '), 0, 0);
    if (m_running && setsMeasurement(name)) {
        QStringList &pending = m_unanswered[name];
        // A node that never answers must not make the list grow without end.
        if (pending.size() >= maxUnanswered)
            pending.removeFirst();
        pending.append(cmd);
    }
    emit sendCmd(QString(), m_targetCh, cmd);
}

// Moves, Start, Stop and GetBlockNum aren't listed, so their answers never fail a line through
// noticedAnswer(). A new command that changes what is measured has to be added, or its refusal
// goes unnoticed.
bool Exec::setsMeasurement(const QString &cmd)
{
    static const QStringList names{
        QStringLiteral("SelectAtom"),         QStringLiteral("SelectEdge"),
        QStringLiteral("SetXafsMode"),        QStringLiteral("SelectXafsMeasMode"),
        QStringLiteral("SetXafsFileName"),    QStringLiteral("SetXafsMeasComment"),
        QStringLiteral("SelectXafsMeasType"), QStringLiteral("SetBlockUnit"),
        QStringLiteral("SetBlockNum"),        QStringLiteral("SetBlock"),
        QStringLiteral("SetMeasTime"),        QStringLiteral("SetMeasDarkTime"),
        QStringLiteral("MeasDark"),           QStringLiteral("SetMeasDarkMode")};
    return names.contains(cmd);
}

// Answers carry only the command name, so they are paired with the sent commands of that name in
// sending order. The second answer to SetBlock belongs to the second SetBlock still open.
void Exec::noticedAnswer(const QString &cmd, const QString &answer)
{
    if (!setsMeasurement(cmd))
        return;
    QStringList &pending = m_unanswered[cmd];
    // Taken off even when the answer is ignored further down; otherwise all later answers of that
    // name would be paired with the wrong command.
    const QString sent = pending.isEmpty() ? cmd : pending.takeFirst();
    // If a skipped line left two SetBlock commands unanswered, the next two SetBlock answers are
    // swallowed here, refusals included, and the third is the first to count for the current line.
    if (int &stale = m_staleAnswers[cmd]; stale > 0) {
        --stale;
        return;
    }
    // An answer counts as a refusal if it begins with "Er" after trimming, case-sensitive;
    // anything else is accepted.
    if (!m_running || !answer.trimmed().startsWith(QLatin1String("Er")))
        return;
    // The node kept its old settings: measuring now would record the wrong scan under this
    // line's name.
    const QString msg = (m_failurePolicy == LineFailurePolicy::SkipLine
                             ? tr("The node refused \"%1\" of line %2 (%3).")
                             : tr("The node refused \"%1\" of line %2 (%3); the run is stopped."))
                            .arg(sent, QString::number(m_lineIndex + 1), answer.trimmed());
    m_ctrl->setErrMsg(msg);
    logUnlessSkipped(msg);
    failLine(msg);
}

// The flag is raised before the signal, so a receiver that confirms the prompt from within its
// slot isn't overruled afterwards. The other two prompts below do the same.
void Exec::changeSetupICGases(aAtom na, aAtom oa, int nCore, int oCore)
{
    m_ctrl->setFlag(ExecCtrl::ICGasesChanging, true);
    const QString msg = tr(icGasesText).arg(oa.symbol, edgeName(oCore), na.symbol, edgeName(nCore));
    emit newPrompt(msg, ICGases);
}

// Modes are positions in the table. Only if both lie inside it can the text with two numeric
// ranges be used; otherwise each side is described by itself, so one known range still shows next
// to an unconfigured one.
QString Exec::modePrompt(const char *text, const char *unconfiguredText,
                         const QList<EnergyRangeMode> &table, int nMode, int oMode) const
{
    const bool nKnown = nMode >= 0 && nMode < table.size();
    const bool oKnown = oMode >= 0 && oMode < table.size();
    if (nKnown && oKnown) {
        const EnergyRangeMode &o = table.at(oMode);
        const EnergyRangeMode &n = table.at(nMode);
        return tr(text).arg(QString::number(oMode), real(o.lowEnergy), real(o.highEnergy),
                            QString::number(nMode), real(n.lowEnergy), real(n.highEnergy));
    }
    auto range = [&table](int pos) {
        if (pos < 0 || pos >= table.size())
            return tr("range not configured");
        return tr("%1[eV]-%2[eV]")
            .arg(real(table.at(pos).lowEnergy), real(table.at(pos).highEnergy));
    };
    return tr(unconfiguredText)
        .arg(QString::number(oMode), range(oMode), QString::number(nMode), range(nMode));
}

void Exec::changeSetupHOCMMode(int nMode, int oMode)
{
    m_ctrl->setFlag(ExecCtrl::HOCMChanging, true);
    emit newPrompt(modePrompt(hocText, hocUnconfiguredText, hocModes, nMode, oMode), HOCMMode);
}

void Exec::changeSetupMonoMode(int nMode, int oMode)
{
    m_ctrl->setFlag(ExecCtrl::MonoChanging, true);
    emit newPrompt(modePrompt(monoText, monoUnconfiguredText, monoModes, nMode, oMode), MonoMode);
}

// Clearing the flag is all that is needed: the timer is still running, and the next tick goes on
// once no other flag is up.
void Exec::ICGasesChanged()
{
    m_ctrl->setFlag(ExecCtrl::ICGasesChanging, false);
}

void Exec::HOCMModeChanged()
{
    m_ctrl->setFlag(ExecCtrl::HOCMChanging, false);
}

void Exec::MonoModeChanged()
{
    m_ctrl->setFlag(ExecCtrl::MonoChanging, false);
}

// Only noted on the panel; waiting() doesn't look at it.
void Exec::setTargetIsReady(bool f)
{
    m_ctrl->setFlag(ExecCtrl::TargetReady, f);
}

// False releases the run after SetCurrentEnergy, as setSHolderIsMoving(false) does after
// MoveSHolderTo. True holds it for a move that was started elsewhere.
void Exec::setMainThIsMoving(bool f)
{
    m_ctrl->setFlag(ExecCtrl::MainThMoving, f);
}

void Exec::setSHolderIsMoving(bool f)
{
    m_ctrl->setFlag(ExecCtrl::SHolderMoving, f);
}

void Exec::setICGasesChanging(bool f)
{
    m_ctrl->setFlag(ExecCtrl::ICGasesChanging, f);
}

void Exec::setHOCMModeChanging(bool f)
{
    m_ctrl->setFlag(ExecCtrl::HOCMChanging, f);
}

void Exec::setMonoModeChanging(bool f)
{
    m_ctrl->setFlag(ExecCtrl::MonoChanging, f);
}

void Exec::setInDarkMeas(bool f)
{
    m_ctrl->setFlag(ExecCtrl::DarkMeasuring, f);
}

// False after Start is what lets the line reach LineEnd, so it must not be reported before the
// measurement is really over.
void Exec::setInXafsMeas(bool f)
{
    m_ctrl->setFlag(ExecCtrl::InXAFSMeas, f);
}

void Exec::setBusyAskingBlockNum(bool f)
{
    m_ctrl->setFlag(ExecCtrl::BusyAskingBlockNum, f);
}

void Exec::setReceivedBlockNum(int blockNum)
{
    // Stage 6 sends one command per block: a count beyond the block sets would flood the node.
    const int clamped = qBound(1, blockNum, maxBlockNum);
    // An answer of 0, for example, becomes 1, and the operator is told which count is used.
    if (clamped != blockNum) {
        emit log(tr("The node reported %1 blocks; %2 are used (1 to %3 are possible).")
                     .arg(blockNum)
                     .arg(clamped)
                     .arg(maxBlockNum),
                 QColor(Qt::red));
    }
    // Stored before the flag is cleared, since stageMeasTimes() reads it as soon as the run is
    // released.
    m_blockNum = clamped;
    m_ctrl->setFlag(ExecCtrl::BusyAskingBlockNum, false);
}

// With f true the line fails under the usual policy, so the run may go on with the next line; with
// f false only the flag and the text on the panel change.
void Exec::setErrStartingXAFSMeas(bool f, const QString &msg)
{
    m_ctrl->setFlag(ExecCtrl::ErrStartingXafsMeas, f);
    m_ctrl->setErrMsg(msg);
    if (f) {
        // failLine() lowers this flag only when it skips the line. If the run stops instead, a
        // flag left up would hold the next run at its first stage.
        m_ctrl->setFlag(ExecCtrl::InXAFSMeas, false);
        failLine(msg);
    }
}

// Shown on the panel only: a remote error neither holds nor ends the run.
void Exec::setErrRemote(bool f, const QString &msg)
{
    m_ctrl->setFlag(ExecCtrl::ErrRemote, f);
    m_ctrl->setErrRemoteMsg(msg);
}

// Ends the whole run whatever the failure policy says, since it calls stop() and not failLine().
// The moving flag is lowered first so that it can't hold a later run.
void Exec::setErrSHolderMove(bool f, const QString &)
{
    m_ctrl->setFlag(ExecCtrl::ErrSHolderMove, f);
    if (f) {
        m_ctrl->setFlag(ExecCtrl::SHolderMoving, false);
        stop(false);
    }
}

// Each confirmation lowers only the flag of its own prompt, so with several prompts open the run
// waits for the last one.
void Exec::noticedPromptOk(PromptType pType)
{
    switch (pType) {
    case ICGases:
        ICGasesChanged();
        break;
    case HOCMMode:
        HOCMModeChanged();
        break;
    case MonoMode:
        MonoModeChanged();
        break;
    default:
        break;
    }
}

// Just kept; the run is held by the prompt flags and not by this count.
void Exec::noticedPrompterStat(int count)
{
    m_prompterCount = count;
}
