#include "mainwindow/body.h"

#include "core/configfile.h"
#include "core/textutil.h"
#include "exec/execctrl.h"
#include "log/logarea.h"
#include "mainwindow/bodyform.h"
#include "mainwindow/linelist.h"
#include "mainwindow/notifier.h"
#include "mainwindow/runassistant.h"
#include "mainwindow/statuspagelink.h"
#include "mainwindow/unattendedrun.h"
#include "mainwindow/unknowncommands.h"
#include "relay/connectstat.h"
#include "relay/orvel.h"
#include "schedule/scanplot.h"
#include "schedule/scheduleedit.h"
#include "schedule/scheduleline.h"
#include "widgets/linepalette.h"
#include "widgets/severitycolour.h"
#include "widgets/stylesheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QTextStream>
#include <QTimer>

Q_LOGGING_CATEGORY(lcMainWindow, "tolvane.mainwindow")

namespace {

const QString goIdleStyle = QStringLiteral("background-color: rgb(211, 255, 241);");
const QString goRunningStyle = QStringLiteral("background-color: rgb(255, 255, 128);");
const QString lineRunningStyle = QStringLiteral("background-color: rgb(211, 255, 241);");
const QString lineFinishedStyle = QStringLiteral("background-color: rgb(176, 192, 192);");
const QString lineFailedStyle = QStringLiteral("background-color: rgb(255, 192, 192);");

// Every colour a line or a field of a line can take: running, finished, failed; the fields'
// normal, warning and error marks.
const QList<QColor> lineBackgrounds = {QColor(211, 255, 241), QColor(176, 192, 192),
                                       QColor(255, 192, 192), QColor(240, 240, 240),
                                       QColor(255, 251, 135), QColor(255, 175, 175)};
// WCAG's level AA for text is 4.5; a little more leaves room for antialiased edges.
constexpr double textContrast = 5.0;

const QString systemNode = QStringLiteral("System");

// Flags of the node's moving events: only the integer 1 means "moving".
bool firstParamIsOne(const AMsg &msg)
{
    return msg.params.value(0).toInt() == 1;
}

QString numberList(const QList<int> &numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return texts.join(QStringLiteral(", "));
}

} // namespace

Body::Body(QWidget *parent)
    : QFrame(parent)
{
    // Disabled labels and fields (the user blocks of a standard line, the end node) must stay
    // legible on every line colour, not only on the platform's own background.
    QApplication::setPalette(
        legibleDisabledPalette(QApplication::palette(), lineBackgrounds, textContrast));
    ui = new BodyForm;
    ui->setupUi(this);
    ui->InfoLayout->addWidget(exec.ctrl(), 0, 0);
    ui->MainLayout->setAlignment(Qt::AlignTop);
    // Editors only for the lines on screen: a long schedule costs its values, not its widgets.
    lineList = new LineList(ui->MainScroll);
    ui->MainLayout->addWidget(lineList, 0, 0);
    connect(lineList, &LineList::viewChanged, this, &Body::layoutLines);
    ui->Go->setStyleSheet(goIdleStyle);

    QString rootDir = config.value(QStringLiteral("ROOT_DIR"), QDir::homePath());
    rootDir = config.value(QStringLiteral("-root"), rootDir);

    setupRelay();

    // Only the final visibility: a top-level window shown here just to be hidden again costs
    // a tenth of the start-up. The relay client needs no show() of its own: it appears with
    // its frame, and laying it out inside the hidden frame would only delay the window.
    logArea->setVisible(ui->ShowLog->isChecked());
    ui->OrvelFrame->setVisible(ui->ShowOrvelStat->isChecked());
    connect(ui->ShowLog, &QCheckBox::toggled, logArea, &QWidget::setVisible);
    connect(ui->ShowOrvelStat, &QCheckBox::toggled, ui->OrvelFrame, &QWidget::setVisible);
    // A failure while nothing runs is something the operator is waiting for (a load, a check, a
    // connection); during a run the status panel and the line colours tell it.
    connect(logArea, &LogArea::logged, this, [this](const QString &, const QColor &c) {
        if (c == QColor(Qt::red) && !exec.running())
            showLogWindow();
    });
    // The night's log on disk from the first line on, without the operator ticking "Write To".
    if (const QString logDir = config.value(QStringLiteral("LOG_FILE_DIR")); !logDir.isEmpty())
        logArea->startFileIn(logDir);

    qRegisterMetaType<QList<ScheduleLine *>>("QList<ScheduleLine*>");
    qRegisterMetaType<QList<ScheduleLine *>>("QVector<ScheduleLine*>");
    qRegisterMetaType<Exec::ResumeMode>("Exec::ResumeMode");

    cutLayout = cutWindow.layoutGrid();
    cutWindow.setWindowTitle(tr("Tolvane / Cut Buffer"));

    connect(this, &Body::setupExec, &exec, &Exec::setup);
    emit setupExec(relayClient, targetCh);

    connect(ui->Go, &QPushButton::clicked, this, &Body::startMeas);
    connect(ui->Stop, &QPushButton::clicked, this, &Body::stopMeas);
    connect(ui->Resume, &QPushButton::clicked, this, &Body::resumeMeas);
    connect(this, &Body::startExec, &exec, &Exec::start);
    connect(this, &Body::stopExec, &exec, &Exec::stop);
    connect(&exec, &Exec::finished, this, &Body::noticedExecFinished);
    connect(&exec, &Exec::executing, this, &Body::noticedExecuting);
    connect(&exec, &Exec::log, logArea, &LogArea::log);
    connect(&exec, &Exec::currentStage, this, &Body::noticedCurrentExecStage);

    exec.showExecStat(ui->ShowExecStat->isChecked());
    connect(ui->ShowExecStat, &QCheckBox::toggled, &exec, &Exec::showExecStat);

    connect(this, &Body::setTargetIsReady, &exec, &Exec::setTargetIsReady);
    connect(this, &Body::setSHolderIsMoving, &exec, &Exec::setSHolderIsMoving);
    connect(this, &Body::setMainThIsMoving, &exec, &Exec::setMainThIsMoving);
    connect(this, &Body::setInXafsMeas, &exec, &Exec::setInXafsMeas);
    connect(this, &Body::setInDarkMeas, &exec, &Exec::setInDarkMeas);
    connect(this, &Body::setErrStartingXAFSMeas, &exec, &Exec::setErrStartingXAFSMeas);
    connect(this, &Body::setErrRemote, &exec, &Exec::setErrRemote);
    connect(this, &Body::setErrSHolderMove, &exec, &Exec::setErrSHolderMove);

    connect(ui->ShowCutBuffer, &QCheckBox::toggled, &cutWindow, &QWidget::setVisible);
    // The cut buffer's strips are made while its window is shown.
    connect(ui->ShowCutBuffer, &QCheckBox::toggled, this, &Body::showSs);
    connect(ui->ComeBack, &QPushButton::clicked, this, &Body::comeBackAtBottom);
    connect(ui->NewAtTop, &QPushButton::clicked, this, &Body::newAtTop);
    connect(ui->NewAtBottom, &QPushButton::clicked, this, &Body::newAtBottom);
    connect(ui->Clear, &QPushButton::clicked, this, &Body::clear);

    // The dialog itself is made on first Load or Save (scheduleFileDialog()).
    const QDir csvDir(config.value(QStringLiteral("CSV_FILE_LOCATION"), rootDir));
    if (!csvDir.exists() && !QDir().mkpath(csvDir.absolutePath()))
        qCDebug(lcMainWindow) << "cannot create the schedule directory" << csvDir.absolutePath();
    scheduleDir = csvDir.absolutePath();
    connect(ui->SaveSchedule, &QPushButton::clicked, this, &Body::saveSchedule);
    connect(ui->LoadSchedule, &QPushButton::clicked, this, &Body::loadSchedule);

    connect(&prompter, &Prompter::ok, &exec, &Exec::noticedPromptOk);
    connect(&prompter, &Prompter::stat, &exec, &Exec::noticedPrompterStat);
    connect(&exec, &Exec::newPrompt, &prompter, &Prompter::addPrompt);
    prompter.askStat();

    connect(ui->Check, &QPushButton::clicked, this, &Body::checkSchedule);
    connect(&csv, &Csv::log, this,
            [this](const QString &msg, Severity sev) { logLine(msg, colourOf(sev)); });
    connect(&lines, &Schedule::log, this,
            [this](const QString &msg, Severity sev) { logLine(msg, colourOf(sev)); });

    assistant = new RunAssistant(this);
    connect(assistant, &RunAssistant::settled, this, &Body::noticedScheduleSettled);
    connect(&exec, &Exec::lineFailed, this, &Body::noticedLineFailed);
    unattendedRun = new UnattendedRun(this);

    runNotifier = new Notifier(this);
    runNotifier->watch(this);
    runNotifier->configure(config);

    statusLink = new StatusPageLink(this);
    // For a window that is never painted (started hidden, or minimised at once).
    QTimer::singleShot(1000, this, &Body::finishStartUp);

    // "-load FILE": the schedule to start with, read as the Load button would.
    if (config.hasKey(QStringLiteral("-load"))) {
        const QString fname = config.optionValue(QStringLiteral("-load"));
        if (fname.isEmpty()) {
            logLine(tr("-load needs the name of a schedule file."), Qt::red);
        } else {
            saving = false;
            scheduleFileSelected(fname);
        }
    }
}

Body::~Body()
{
    delete unattendedRun;
    unattendedRun = nullptr;
    delete statusLink;
    statusLink = nullptr;
    delete runNotifier;
    runNotifier = nullptr;
    delete assistant;
    assistant = nullptr;
    // Children outlive this part of the object; none of them may reach our slots any more.
    relayClient->disconnect(this);
    for (ScheduleEdit *editor : std::as_const(editors))
        editor->disconnect(this);
    lines.disconnect(this);
    // The editors show lines that die with this object, before the widgets would.
    qDeleteAll(editors);
    editors.clear();
    delete logArea;
    logArea = nullptr;
    delete ui;
}

void Body::showEvent(QShowEvent *event)
{
    // Once, when first shown: by then the window knows the screen it opens on.
    if (!fittedIntoScreen && !event->spontaneous()) {
        fittedIntoScreen = true;
        fitIntoScreen();
    }
    QFrame::showEvent(event);
}

void Body::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!firstPaintSeen) {
        // After the whole first frame, children included, has been drawn.
        firstPaintSeen = true;
        QTimer::singleShot(0, this, &Body::finishStartUp);
    }
}

void Body::finishStartUp()
{
    // Taking the autosave's lock waits for a write to reach the disk (milliseconds on a local
    // disk, far more on a network home); nothing needs it before the first frame.
    if (startUpFinished || !assistant || !unattendedRun)
        return;
    startUpFinished = true;
    assistant->claimAutosave();
    unattendedRun->offerRecovery();
}

void Body::fitIntoScreen()
{
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect available = s->availableGeometry();
    // The window manager's frame is not known before the window is mapped: room for a title
    // bar and borders of the usual size.
    const QSize frame(16, 40);
    const QSize room = (available.size() - frame).expandedTo(QSize(200, 200));
    const QSize fitted = size().boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room));
    if (fitted == size())
        return;
    resize(fitted);
    // Where the whole window is on the screen; the window manager may place it anew.
    move(available.topLeft());
}

void Body::closeEvent(QCloseEvent *event)
{
    if (exec.running() && !confirmCloseDuringRun()) {
        event->ignore();
        return;
    }
    emit closed();
    event->accept();
}

bool Body::confirmCloseDuringRun()
{
    const int idx = exec.lineIndex();
    QString question;
    if (idx >= 0 && idx < ss.size()) {
        const QStringList fields = ss.at(idx)->toStringList();
        question = tr("Line %1 (holder %2, sample %3) is being measured. Stop the run and close "
                      "Tolvane?")
                       .arg(idx + 1)
                       .arg(fields.value(0), fields.value(1));
    } else {
        question = tr("A schedule is running. Stop the run and close Tolvane?");
    }
    QMessageBox box(QMessageBox::Question, tr("Tolvane"), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("CloseDuringRun"));
    box.setTextFormat(Qt::PlainText); // holder and sample come from the schedule
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() != QMessageBox::Yes)
        return false;
    // As the Stop button does, so that the node stops and the journal says "stopped". The run
    // may have ended while the question was open.
    if (exec.running())
        stopMeas();
    return true;
}

void Body::showLogWindow()
{
    ui->ShowLog->setChecked(true);
    logArea->raise();
}

void Body::logLine(const QString &msg, const QColor &c)
{
    if (logArea)
        logArea->log(msg, c);
}

// ---- the schedule list

ScheduleEdit *Body::existingEditorOf(const ScheduleLine *line) const
{
    return editors.value(line);
}

ScheduleEdit *Body::editorOf(ScheduleLine *line)
{
    if (!line)
        return nullptr;
    const int idx = lines.indexOf(line);
    ScheduleEdit *editor = editors.value(line);
    if (!editor) {
        editor = new ScheduleEdit(line, idx >= 0 ? lineList : nullptr);
        connect(editor, &ScheduleEdit::insertUp, this, &Body::insertUp);
        connect(editor, &ScheduleEdit::insertDown, this, &Body::insertDown);
        connect(editor, &ScheduleEdit::copy, this, &Body::copy);
        connect(editor, &ScheduleEdit::cut, this, &Body::cut);
        setStyleSheetIfChanged(editor, lineStyles.value(line));
        if (assistant)
            assistant->showEstimate(line, editor);
        editors.insert(line, editor);
        // Every strip is as large as the largest editor asks (all ask the same, but the first
        // may have been measured before the style was applied).
        editor->ensurePolished();
        const QSize need = editor->sizeHint().expandedTo(editor->minimumSizeHint());
        lineList->setStripSize(need.expandedTo(lineList->stripSize()));
    }
    if (idx >= 0) {
        // In its place in the list, whether on screen now or not.
        if (editor->parentWidget() != lineList)
            editor->setParent(lineList);
        editor->setGeometry(lineList->stripRect(idx));
        editor->show();
    }
    return editor;
}

void Body::layoutLines()
{
    if (layingOut)
        return;
    layingOut = true;
    lineList->setLineCount(int(ss.size()));
    if (!ss.isEmpty() && !lineList->hasStripSize())
        editorOf(ss.first()); // measures a strip
    int first = 0;
    int last = -1;
    lineList->visibleLines(&first, &last);
    QSet<const ScheduleEdit *> shown;
    for (int i = first; i <= last; ++i)
        shown.insert(editorOf(ss.at(i)));

    // A strip grows with what its editor shows (more block rows): all strips take the size of
    // the largest, as the cells of one column do.
    QSize need = lineList->stripSize();
    for (const ScheduleEdit *editor : std::as_const(editors)) {
        if (editor->parentWidget() == lineList)
            need = need.expandedTo(editor->minimumSizeHint());
    }
    if (need != lineList->stripSize()) {
        lineList->setStripSize(need);
        for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
            const int idx = lines.indexOf(it.key());
            if (idx >= 0 && it.value()->parentWidget() == lineList)
                it.value()->setGeometry(lineList->stripRect(idx));
        }
    }

    // Editors that scrolled away are kept hidden up to a few screens' worth, the ones shown
    // last first; the others go, unless the operator is still using them (focus, an open box
    // or plot).
    const int keep = qMax(20, 2 * int(shown.size()));
    QList<ScheduleEdit *> away;
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        ScheduleEdit *editor = it.value();
        if (editor->parentWidget() == lineList && !shown.contains(editor))
            away << editor;
    }
    int kept = 0;
    for (ScheduleEdit *editor : std::as_const(away)) {
        const bool inUse = editor->isAncestorOf(QApplication::focusWidget()) ||
                           (editor->scanPlot() && editor->scanPlot()->isVisible()) ||
                           editor->hasOpenBox();
        if (inUse || (kept < keep && lines.indexOf(editor->line()) >= 0)) {
            ++kept;
            continue;
        }
        editors.remove(editor->line());
        delete editor;
    }
    layingOut = false;
}

void Body::setLineStyle(ScheduleLine *line, const QString &style)
{
    if (style.isEmpty())
        lineStyles.remove(line);
    else
        lineStyles.insert(line, style);
    if (ScheduleEdit *editor = editors.value(line))
        setStyleSheetIfChanged(editor, style);
}

int Body::senderIndex() const
{
    const auto *editor = qobject_cast<ScheduleEdit *>(sender());
    return editor ? lines.indexOf(editor->line()) : -1;
}

void Body::showSs()
{
    for (ScheduleEdit *editor : std::as_const(editors))
        cutLayout->removeWidget(editor);
    for (int i = 0; i < ss.size(); ++i)
        ss.at(i)->setNumber(i + 1);

    // Lines that left the list leave the screen with it.
    for (ScheduleLine *line : lines.cutBuffer()) {
        if (ScheduleEdit *editor = editors.value(line)) {
            if (editor->parentWidget() == lineList) {
                editor->hide();
                editor->setParent(nullptr);
            }
        }
    }
    if (cutWindow.isVisible() || ui->ShowCutBuffer->isChecked()) {
        const QList<ScheduleLine *> &cuts = lines.cutBuffer();
        const int n = int(cuts.size());
        for (int i = 0; i < n; ++i) {
            ScheduleEdit *editor = editorOf(cuts.at(n - 1 - i));
            cutLayout->addWidget(editor, i, 0);
            // A strip that left the list was hidden with it: a layout does not show it again.
            editor->show();
        }
    }
    // Every strip kept moves to its line's place.
    for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
        const int idx = lines.indexOf(it.key());
        if (idx >= 0 && it.value()->parentWidget() == lineList)
            it.value()->setGeometry(lineList->stripRect(idx));
    }
    layoutLines();
    if (assistant)
        assistant->scheduleChanged();
}

void Body::newAtTop()
{
    lines.insertNew(0);
    showSs();
}

void Body::newAtBottom()
{
    lines.insertNew(lines.size());
    showSs();
}

void Body::clear()
{
    lines.cutAll();
    showSs();
}

void Body::comeBackAtBottom()
{
    lines.bringBack(lines.size());
    showSs();
}

void Body::insertFromCutBuffer(int offset)
{
    if (lines.cutBuffer().isEmpty())
        return;
    const int i = senderIndex();
    if (i >= 0)
        lines.bringBack(i + offset);
    showSs();
}

void Body::insertUp()
{
    insertFromCutBuffer(0);
}

void Body::insertDown()
{
    insertFromCutBuffer(1);
}

void Body::copy()
{
    const int i = senderIndex();
    if (i >= 0)
        lines.copyToCutBuffer(i);
    showSs();
}

void Body::cut()
{
    const int i = senderIndex();
    if (i >= 0)
        lines.cut(i);
    showSs();
}

QGridLayout *Body::runBar() const
{
    return ui->gridLayout_2;
}

QPushButton *Body::checkButton() const
{
    return ui->Check;
}

QFileDialog *Body::scheduleFileDialog()
{
    // Without a native dialog Qt builds all of its widgets and a file-system model at once:
    // more than the rest of the window together.
    if (!fileDialog) {
        fileDialog = std::make_unique<QFileDialog>();
        fileDialog->setWindowTitle(tr("Select Meas. Schedule"));
        fileDialog->setNameFilters({tr("csv (*.csv)"), tr("any (*, *.*)")});
        fileDialog->setDirectory(scheduleDir);
        connect(fileDialog.get(), &QFileDialog::fileSelected, this, &Body::scheduleFileSelected);
    }
    return fileDialog.get();
}

void Body::saveSchedule()
{
    saving = true;
    QFileDialog *dialog = scheduleFileDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->show();
}

void Body::loadSchedule()
{
    saving = false;
    QFileDialog *dialog = scheduleFileDialog();
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->show();
}

void Body::scheduleFileSelected(const QString &fname)
{
    if (saving) {
        // Csv reports a failure on its log signal.
        if (csv.writeCsv(fname, ss)) {
            ui->ScheduleFile->setText(fname);
            logLine(tr("Schedule saved to %1 (%n lines).", nullptr, int(ss.size())).arg(fname),
                    Qt::black);
        }
        return;
    }

    if (ui->ClearOnLoad->isChecked())
        clear();
    QList<ScheduleLine *> read;
    csv.setFirstLineNumber(int(ss.size()) + 1);
    if (csv.readCsv(fname, read)) {
        lines.append(read);
        ui->ScheduleFile->setText(fname);
        logLine(tr("Schedule loaded from %1 (%n lines).", nullptr, int(read.size())).arg(fname),
                Qt::black);
    }
    showSs();
    for (ScheduleLine *line : ss)
        line->checkValues();
}

void Body::checkSchedule()
{
    QList<int> withErrors;
    QList<int> withWarnings;
    for (int i = 0; i < ss.size(); ++i) {
        ScheduleLine *line = ss.at(i);
        line->checkValues();
        bool error = line->hasErrors();
        // A block-definition file is read only when its line runs: read it now, so that a
        // file that cannot run is found before the night, not at its line.
        if (line->usesBlockFile()) {
            const QString problem = line->blockDefFileProblem();
            if (!problem.isEmpty()) {
                logLine(
                    tr("Line %1: the block-definition file cannot run: %2").arg(i + 1).arg(problem),
                    Qt::red);
                error = true;
            }
        }
        if (error)
            withErrors << i + 1;
        if (line->hasWarnings())
            withWarnings << i + 1;
    }
    const QString none = tr("none");
    const QString msg = tr("Check of %n lines: errors in lines: %1; warnings in lines: %2.",
                           nullptr, int(ss.size()))
                            .arg(withErrors.isEmpty() ? none : numberList(withErrors),
                                 withWarnings.isEmpty() ? none : numberList(withWarnings));
    const QColor colour = !withErrors.isEmpty()     ? QColor(Qt::red)
                          : !withWarnings.isEmpty() ? QColor(200, 100, 0)
                                                    : QColor(Qt::black);
    logLine(msg, colour);
}

// ---- relay set-up and events

void Body::setupRelay()
{
    logArea = new LogArea(nullptr, 2000);

    relayClient = ui->OrvelCtrl;
    for (QWidget *label : relayClient->titleLabels())
        label->hide();
    relayClient->setLogSendingMsg(true);

    // Its visibility is applied once, by the constructor, after "ShowLog" is known too.
    connect(ui->ShowOrvelLog, &QCheckBox::toggled, logArea, &QWidget::setVisible);

    connect(relayClient, &Orvel::log, logArea, &LogArea::log);
    connect(relayClient, &Orvel::anyAsk, this, &Body::anyAsk);
    unknownCommands = new UnknownCommandLog(this);
    connect(unknownCommands, &UnknownCommandLog::summary, this,
            [this](const QString &sender, int count) {
                logLine(tr("%1 more unknown commands from %2").arg(count).arg(sender.left(64)),
                        Qt::black);
            });
    connect(relayClient, &Orvel::anyAns, this, &Body::anyAns);
    connect(relayClient, &Orvel::anyEvent, this, &Body::anyEvent);
    connect(relayClient, &Orvel::orvelIsReady, this, &Body::orvelIsReady);
    connect(relayClient, &Orvel::orvelIsNotReady, this, &Body::orvelIsNotReady);

    relayClient->setHost(config.value(QStringLiteral("ORVEL_IP"), QStringLiteral("localhost")));
    relayClient->setPort(config.value(QStringLiteral("ORVEL_PORT"), QStringLiteral("6057")));
    relayClient->setNodeName(
        config.value(QStringLiteral("NAME_ON_ORVEL"), QStringLiteral("Belvin")));
    relayClient->setKeyFile(
        config.value(QStringLiteral("KEY_ON_ORVEL"), QStringLiteral("Belvin.key")));

    targetName = config.value(QStringLiteral("TARGET_NAME_ON_ORVEL"), QStringLiteral("Kandor"));
    targetCh = QStringLiteral("%1.remote").arg(targetName);

    initCmdsOnOrvel = config.values(QStringLiteral("INIT_CMDS_ON_CONNECTED_TO_ORVEL"));
    initCmdsOnTarget = config.values(QStringLiteral("INIT_CMDS_ON_CONNECTED_TO_TARGET"));

    if (config.value(QStringLiteral("CONNECT_TO_ORVEL"), QStringLiteral("1")).toInt() == 1)
        relayClient->connectToOrvel();
}

void Body::sendInitCmds(const QStringList &cmds)
{
    for (const QString &entry : cmds) {
        QString destination;
        const QString cmd = nextItem(entry, destination);
        relayClient->sendCmd(QString(), destination, cmd);
    }
}

bool Body::isFromTarget(const AMsg &msg) const
{
    return msg.from == targetName;
}

void Body::orvelIsReady()
{
    relayClient->sendCmd(QString(), systemNode, QStringLiteral("listnodes"));
    relayClient->sendCmd(QString(), systemNode, QStringLiteral("flgon %1").arg(targetName));
    sendInitCmds(initCmdsOnOrvel);
}

void Body::orvelIsNotReady()
{
    // Without the relay nothing reaches the node: a run in progress cannot go on, and the
    // node must be found again after a reconnection before the next start.
    emit setTargetIsReady(false);
    logLine(tr("The connection to Orvel is closed; %1 is no longer ready.").arg(targetName),
            Qt::red);
    if (exec.running())
        emit stopExec(false);
}

void Body::targetIsReady()
{
    relayClient->sendCmd(QString(), targetCh, QStringLiteral("RemoteOn"));
    sendInitCmds(initCmdsOnTarget);
    emit setTargetIsReady(true);
}

void Body::anyAsk(const AMsg &msg)
{
    // Every command is answered; a flood of them gets a summary instead of two lines each.
    const bool logIt = unknownCommands->take(msg.from);
    const bool logSent = relayClient->logSendingMsg();
    relayClient->setLogSendingMsg(logSent && logIt);
    relayClient->sendAns(msg, QStringLiteral("Er: Unknown Command"));
    relayClient->setLogSendingMsg(logSent);
    if (logIt)
        logLine(QStringLiteral("**** Er: %1").arg(msg.msg), Qt::black);
}

void Body::anyAns(const AMsg &msg)
{
    switch (msg.id) {
    case MsgId::GetBlockNum:
        ansGetBlockNum(msg);
        break;
    case MsgId::ListNodes:
        ansListNodes(msg);
        break;
    default:
        // Answers of the node to what the executor set up; it ends the run on a refusal.
        if (msg.fromNode == targetName)
            exec.noticedAnswer(msg.msg, msg.paramText);
        break;
    }
}

void Body::ansListNodes(const AMsg &msg)
{
    // Only the relay server knows which nodes are present.
    if (msg.from != systemNode) {
        qCDebug(lcMainWindow) << "listnodes answer from" << msg.from << "ignored";
        return;
    }
    for (const QString &node : msg.params) {
        if (node == targetName)
            targetIsReady();
    }
}

void Body::ansGetBlockNum(const AMsg &msg)
{
    // The block count belongs to the node the executor asked (it answers from its channel).
    if (msg.fromNode != targetName) {
        qCDebug(lcMainWindow) << "GetBlockNum answer from" << msg.from << "ignored";
        return;
    }
    exec.setReceivedBlockNum(msg.firstParam.toInt());
}

void Body::anyEvent(const AMsg &msg)
{
    switch (msg.id) {
    case MsgId::Connected:
        evConnected(msg);
        break;
    case MsgId::Disconnected:
        evDisconnected(msg);
        break;
    case MsgId::EvChangerMoving:
        evChangerMoving(msg);
        break;
    case MsgId::EvMovingCurTh:
        evMovingCurTh(msg);
        break;
    case MsgId::EvStartMeas:
        evStartMeas(msg);
        break;
    case MsgId::EvEndDarkMeas:
        evEndDarkMeas(msg);
        break;
    case MsgId::EvEndMeas:
        evEndMeas(msg);
        break;
    case MsgId::EvStartQMeas:
        if (isFromTarget(msg))
            emit setInXafsMeas(true);
        break;
    case MsgId::EvEndQMeas:
        if (isFromTarget(msg))
            emit setInXafsMeas(false);
        break;
    case MsgId::EvErrStartXAFSMeas:
        evErrStartXAFSMeas(msg);
        break;
    case MsgId::EvErrRemote:
        evErrRemote(msg);
        break;
    case MsgId::EvErrChangerMove:
        qCDebug(lcMainWindow) << "Err Changer Move";
        evErrChangerMove(msg);
        break;
    default:
        break;
    }
}

void Body::evConnected(const AMsg &msg)
{
    if (isFromTarget(msg))
        targetIsReady();
}

void Body::evDisconnected(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setTargetIsReady(false);
}

void Body::evChangerMoving(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setSHolderIsMoving(firstParamIsOne(msg));
}

void Body::evMovingCurTh(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setMainThIsMoving(firstParamIsOne(msg));
}

void Body::evStartMeas(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setInXafsMeas(true);
}

void Body::evEndDarkMeas(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setInDarkMeas(false);
}

void Body::evEndMeas(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setInXafsMeas(false);
}

void Body::evErrStartXAFSMeas(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setErrStartingXAFSMeas(true, msg.paramText);
}

void Body::evErrRemote(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setErrRemote(true, msg.paramText);
}

void Body::evErrChangerMove(const AMsg &msg)
{
    if (isFromTarget(msg))
        emit setErrSHolderMove(true, msg.paramText);
}

// ---- run control

bool Body::failBeforeRun(const QString &msg, const QString &detail)
{
    exec.setErrStartingXAFSMeas(true, msg);
    exec.stop(false);
    // The status panel holds one short text; the log says why in full (and opens, being red).
    QString text = tr("The run was not started: %1").arg(msg);
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    logLine(text, Qt::red);
    return false;
}

QString Body::invalidLinesText(int first) const
{
    QStringList texts;
    for (int i = first; i < ss.size(); ++i) {
        // Only the first is checked again; the later ones show the result of their last check,
        // which ran at their last edit.
        const ScheduleLine *line = ss.at(i);
        if (line->hasErrors())
            texts << tr("%1 (%2)").arg(i + 1).arg(line->errorMessages().value(0));
    }
    return tr("Lines in error: %1.").arg(texts.join(QStringLiteral(", ")));
}

QString Body::scheduleText()
{
    QString text;
    QTextStream out(&text);
    csv.writeBody(out, ss);
    out.flush();
    return text;
}

void Body::noticedScheduleSettled(const QString &csvText)
{
    if (refusedSchedule.isNull() || csvText == refusedSchedule)
        return;
    refusedSchedule = QString();
    // Unless something else has been reported there since.
    if (exec.ctrl() && exec.ctrl()->errMsg() == tr("Some invalid values are in the Schedule."))
        exec.setErrStartingXAFSMeas(false, QString());
}

bool Body::checkBeforeRun()
{
    if (exec.running())
        return false;
    if (relayClient->connectionState() != ConnectStat::Connected)
        return failBeforeRun(tr("Not connected to Orvel."));
    if (!exec.isTargetReady())
        return failBeforeRun(tr("Kandor is not connected."));
    for (int i = 0; i < ss.size(); ++i) {
        ScheduleLine *line = ss.at(i);
        line->checkValues();
        if (line->hasErrors()) {
            lineList->ensureLineVisible(i);
            failBeforeRun(tr("Some invalid values are in the Schedule."), invalidLinesText(i));
            // After the check, which may have put a default edge into a field.
            refusedSchedule = scheduleText();
            return false;
        }
    }
    return true;
}

void Body::prepareRun()
{
    refusedSchedule = QString();
    for (ScheduleLine *line : ss)
        setLineStyle(line, QString());
    emit setErrStartingXAFSMeas(false, QString());
    for (int j = 0; j < ss.size(); ++j) {
        ScheduleLine *line = ss.at(j);
        if (!line->dataFile().simplified().isEmpty())
            continue;
        const QDateTime now = QDateTime::currentDateTime();
        line->setText(ScheduleLine::Field::DataFile,
                      QStringLiteral("%1-%2-%3-%4-%5")
                          .arg(now.toString(QStringLiteral("yyMMdd")),
                               now.toString(QStringLiteral("hhmmss")),
                               padLeft(QString::number(j + 1), 5, u'0'), line->targetElm(),
                               line->targetCore()));
    }
    exec.setInXafsMeas(false);
    // A wait for a node event that a lost connection swallowed would hold the new run for ever;
    // whatever still moves is moved again by the line's own commands. Prompt waits stay until
    // their prompt is acknowledged.
    exec.setMainThIsMoving(false);
    exec.setSHolderIsMoving(false);
    exec.setInDarkMeas(false);
    exec.setBusyAskingBlockNum(false);
}

bool Body::startRun(Exec::ResumeMode mode)
{
    // The line a crash interrupted is read from the journal before this run writes its own.
    finishStartUp();
    if (!checkBeforeRun())
        return false;
    prepareRun();
    ui->Go->setStyleSheet(goRunningStyle);
    emit startExec(mode, ss);
    return true;
}

void Body::loadScheduleFrom(const QString &fname)
{
    saving = false;
    scheduleFileSelected(fname);
}

bool Body::selectResumeLine(int idx)
{
    if (idx < 0 || idx >= ss.size() || !exec.setResumeLine(idx))
        return false;
    ui->ResumeFromHere->setChecked(true);
    ui->CurrentNo->setText(QString::number(idx + 1));
    lineList->ensureLineVisible(idx);
    return true;
}

void Body::noticedLineFailed(int idx)
{
    if (idx >= 0 && idx < ss.size())
        setLineStyle(ss.at(idx), lineFailedStyle);
}

void Body::startMeas()
{
    startRun(Exec::FromInit);
}

void Body::resumeMeas()
{
    Exec::ResumeMode mode = Exec::FromHere;
    if (ui->ResumeFromHere->isChecked())
        mode = Exec::FromHere;
    else if (ui->ResumeFromInit->isChecked())
        mode = Exec::FromInit;
    else if (ui->ResumeFromNext->isChecked())
        mode = Exec::FromNext;
    startRun(mode);
}

void Body::stopMeas()
{
    ui->Go->setStyleSheet(goIdleStyle);
    // The executor reports the end of a stopped run synchronously, as finished(true).
    operatorStopping = true;
    emit stopExec(true);
    operatorStopping = false;
}

void Body::noticedExecFinished(bool ok)
{
    const int n = ui->CurrentNo->text().toInt();
    // A line given up under the skip policy stays failed, even when the run then ends well.
    const bool wentWell = ok && !operatorStopping && !exec.failedLines().contains(n - 1);
    if (n >= 1 && n <= ss.size())
        setLineStyle(ss.at(n - 1), wentWell ? lineFinishedStyle : lineFailedStyle);
    ui->CurrentNo->setText(QStringLiteral("-"));
}

void Body::noticedExecuting(int idx)
{
    ui->CurrentNo->setText(idx < 0 ? QStringLiteral("-") : QString::number(idx + 1));
    const QList<int> &failed = exec.failedLines();
    for (int i = 0; i < ss.size(); ++i)
        setLineStyle(ss.at(i), i == idx             ? lineRunningStyle
                               : failed.contains(i) ? lineFailedStyle
                                                    : QString());
    if (idx >= 0 && idx < ss.size())
        lineList->ensureLineVisible(idx);
}

void Body::noticedCurrentExecStage(const QString &stage)
{
    ui->StageName->setText(stage);
}
