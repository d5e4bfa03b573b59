/*
 * Brings up a relay process, a simulated node and the main window in one temporary folder, and
 * lets a drill press buttons, kill and restart processes and wait for results. setUp() has a fixed
 * order: keys first, then the relay, whose port the node and the configuration need, then the
 * node, the configuration, the window and the schedule. Waiting is done either on the output of a
 * process, counted by its number of starts, or by running the event loop until a condition holds.
 * Afterwards, missing data files and leaked keys can be listed.
 */
#include "beamline.h"

#include "drillsupport.h"

#include "exec/prompt.h"
#include "log/logarea.h"
#include "mainwindow/body.h"
#include "relay/connectstat.h"
#include "relay/orvel.h"
#include "schedule/scheduleline.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
// "Other" is a third node that drills may log in as.
const QStringList nodes{QStringLiteral("Belvin"), QStringLiteral("Kandor"),
                        QStringLiteral("Other")};
} // namespace

Beamline::Beamline(QObject *parent)
    : QObject(parent)
{
}

Beamline::~Beamline()
{
    // The window goes first, while its relay connection still has a partner. The current folder is
    // moved out of m_work because that member deletes its folder right after this body.
    delete m_body;
    m_sim.stop();
    m_relay.stop();
    QDir::setCurrent(QDir::tempPath());
}

bool Beamline::fail(const QString &why)
{
    // The process output and the log are copied at the moment of failure, so error() still shows
    // them after later changes.
    m_error = why + u'\n' + diagnostics();
    return false;
}

// With port 0 the relay picks a free port, which is read back and kept in m_port. With a given
// port it must announce itself once more: the output keeps earlier runs, so the second start waits
// for the second "listening on" and isn't satisfied by the first.
bool Beamline::startRelay(quint16 port)
{
    if (!m_relay.start(QStringLiteral(TOLVANE_ORVEL_RELAY),
                       {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--port"), QString::number(port), QStringLiteral("--keys"),
                        m_keyDir}))
        return false;
    ++m_relayStarts;
    if (port == 0) {
        m_port = m_relay.listeningPort();
        return m_port != 0;
    }
    return m_relay.waitForOutput(QStringLiteral("listening on"), m_relayStarts);
}

bool Beamline::setUp(const QByteArray &scheduleCsv, const QStringList &simArgs)
{
    if (!m_work.isValid())
        return fail(QStringLiteral("no temporary folder"));
    m_keyDir = m_work.filePath(QStringLiteral("keys"));
    m_dataDir = m_work.filePath(QStringLiteral("data"));
    if (!QDir().mkpath(m_keyDir) || !QDir().mkpath(m_dataDir))
        return fail(QStringLiteral("can't make folders in %1").arg(m_work.path()));
    for (const QString &node : nodes) {
        QByteArray lines;
        // Three keys for each of the three nodes, one on a line. All nine stay in m_keys so that
        // keyLeaks() can search for them.
        for (int i = 0; i < 3; ++i) {
            m_keys << Drill::randomKey();
            lines += m_keys.last() + '\n';
        }
        if (!Drill::writePrivateFile(m_keyDir + u'/' + node + QStringLiteral(".key"), lines))
            return fail(QStringLiteral("can't write the key of %1").arg(node));
    }
    if (!startRelay(0))
        return fail(QStringLiteral("orvel-relay did not start"));

    QStringList args{QStringLiteral("--host"),     QStringLiteral("127.0.0.1"),
                     QStringLiteral("--port"),     QString::number(m_port),
                     QStringLiteral("--key"),      m_keyDir + QStringLiteral("/Kandor.key"),
                     QStringLiteral("--data-dir"), m_dataDir,
                     QStringLiteral("--journal"),  m_work.filePath(QStringLiteral("journal.txt"))};
    // Kept for restartSim(), which must start the node with the same port, key and folders.
    m_simArgs = args + simArgs;
    if (!restartSim())
        return fail(QStringLiteral("kandor-sim did not log in"));

    // The relay history and the log file are written into the current folder.
    QDir::setCurrent(m_work.path());
    if (!Drill::configure(m_work.path(), m_port, m_keyDir + QStringLiteral("/Belvin.key"),
                          m_extraConfig))
        return fail(QStringLiteral("configuration failed"));

    m_body = new Body;
    // Every finished run adds one entry, in order, with its success; waitFinished() counts them.
    connect(m_body->executor(), &Exec::finished, this, [this](bool ok) { m_finishes << ok; });
    // Queued: a prompt is clicked once the window that raised it has finished adding it.
    connect(m_body->prompts(), &Prompter::changedMsgs, this, &Beamline::acknowledgePrompts,
            Qt::QueuedConnection);
    // The log goes to its file as well, so that the file is watched for the key too.
    if (auto *toFile = m_body->logWindow()->findChild<QCheckBox *>(QStringLiteral("IsWriteTo")))
        toFile->setChecked(true);
    if (auto *verbose = m_body->logWindow()->findChild<QCheckBox *>(QStringLiteral("Verbose")))
        verbose->setChecked(true);
    m_body->show();

    const QString schedule = m_work.filePath(QStringLiteral("schedule.csv"));
    if (!Drill::writePrivateFile(schedule, scheduleCsv))
        return fail(QStringLiteral("can't write the schedule"));
    m_body->loadSchedule();
    QFileDialog *dialog = m_body->scheduleFileDialog();
    dialog->selectFile(schedule);
    // accept is protected in QFileDialog, hence the call by name. It is direct so that the
    // schedule has been read when the check below looks at it.
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    dialog->hide();
    if (m_body->schedule().isEmpty())
        return fail(QStringLiteral("the schedule gave no lines"));
    return waitReady() || fail(QStringLiteral("Tolvane did not see Kandor ready"));
}

// qWaitFor() keeps the event loop running, so network traffic and the queued clicks on prompts go
// on during the wait. Being connected is not enough: the executor must also see its target as
// ready.
bool Beamline::waitReady(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] {
            return m_body->relay()->connectionState() == ConnectStat::Connected &&
                   m_body->executor()->isTargetReady();
        },
        timeoutMs);
}

bool Beamline::restartSim()
{
    if (!m_sim.start(QStringLiteral(TOLVANE_KANDOR_SIM), m_simArgs))
        return false;
    // Counted before waiting, since this run must add its own "Logged in" to those of the runs
    // before it.
    ++m_simStarts;
    return m_sim.waitForOutput(QStringLiteral("Logged in"), m_simStarts);
}

bool Beamline::restartRelay()
{
    return startRelay(m_port);
}

bool Beamline::reconnect(int timeoutMs)
{
    // The node logs in again by itself once the relay is back; the output holds every run of
    // the relay, one login of Kandor in each.
    if (!m_relay.waitForOutput(QStringLiteral("node Kandor logged in"), m_relayStarts, timeoutMs))
        return false;
    m_body->relay()->findChild<QPushButton *>(QStringLiteral("connectB"))->click();
    return waitReady(timeoutMs);
}

// Takes the object name of the button, not its label; a QPushButton of that name must exist under
// the window.
void Beamline::press(const char *button)
{
    m_body->findChild<QPushButton *>(QLatin1String(button))->click();
}

void Beamline::resumeFromHere()
{
    m_body->findChild<QRadioButton *>(QStringLiteral("ResumeFromHere"))->setChecked(true);
    press("Resume");
}

// count is the total since setUp(), not the number of new runs: after one finished run, the next
// wait asks for 2.
bool Beamline::waitFinished(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_finishes.size() >= count; }, timeoutMs);
}

void Beamline::acknowledgePrompts()
{
    if (!m_body)
        return;
    // The loop runs over its own copy of the list, so it stays valid if a click changes the list
    // of the prompter.
    const QList<Prompt *> open = m_body->prompts()->prompts();
    for (Prompt *p : open) {
        if (auto *ok = p->findChild<QPushButton *>(QStringLiteral("PromptOk")))
            ok->click();
    }
}

// Only existence is tested, so an empty file counts as present. Two lines with the same missing
// file give its name twice.
QStringList Beamline::missingDataFiles() const
{
    QStringList missing;
    for (const ScheduleLine *line : m_body->schedule()) {
        const QString name = line->dataFile();
        if (!QFileInfo::exists(QDir(m_dataDir).filePath(name)))
            missing << name;
    }
    return missing;
}

QStringList Beamline::keyLeaks() const
{
    QStringList leaks;
    QStringList keyFiles;
    // These files hold the keys by design, so the search skips them. The paths are built from
    // m_work just as the search builds its own, because they are compared as text.
    for (const QString &node : nodes)
        keyFiles << m_keyDir + u'/' + node + QStringLiteral(".key");
    const QString messages = Drill::capturedMessages();
    const QString log = m_body ? Drill::logText(*m_body) : QString();
    for (const QByteArray &key : m_keys) {
        const QString k = QString::fromLatin1(key);
        if (messages.contains(k))
            leaks << QStringLiteral("Qt messages");
        if (log.contains(k))
            leaks << QStringLiteral("log window");
        if (m_relay.output().contains(k))
            leaks << QStringLiteral("orvel-relay output");
        if (m_sim.output().contains(k))
            leaks << QStringLiteral("kandor-sim output");
        // For files, the path itself is reported.
        leaks << Drill::filesContaining(m_work.path(), key, keyFiles);
    }
    // Several keys can turn up in the same place, which should be listed once.
    leaks.removeDuplicates();
    return leaks;
}

QString Beamline::diagnostics() const
{
    QString text;
    // fail() may come here before the window exists; then only the process output is shown.
    if (m_body) {
        QStringList log = Drill::logText(*m_body).split(u'\n');
        if (log.size() > 30)
            log = log.mid(log.size() - 30);
        text += QStringLiteral("---- Tolvane log (last lines)\n") + log.join(u'\n') + u'\n';
    }
    return text + m_relay.tail() + u'\n' + m_sim.tail();
}
