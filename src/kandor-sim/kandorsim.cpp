/*
 * Plays a measurement node on a relay: a received line is journalled, parsed and, if it is an Ask
 * addressed to this node, run as a command that checks its parameters, changes the stored state
 * and yields an answer. Setter commands build up the scan, Start takes a snapshot of it, and
 * single-shot timers stand in for motor moves and measuring time. Events raised while a command
 * runs wait in a queue so that its answer goes out first. When the measuring timer fires, the
 * snapshot becomes a data file. A lost link stops none of these timers; it is retried after a
 * pause.
 */
#include "kandor-sim/kandorsim.h"

#include "core/nodeblocks.h"
#include "core/units.h"
#include "elements/xraydatabase.h"
#include "relay/amsg.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cmath>
#include <utility>

Q_LOGGING_CATEGORY(lcKandorSim, "tolvane.kandorsim")

namespace {

// Motor travel times of the simulated beamline, seconds before scaling.
constexpr double energyMoveSeconds = 2.0;
constexpr double holderMoveSeconds = 3.0;

// Commands are short; a longer line is journalled but not taken apart item by item.
constexpr qsizetype maxCommandLength = 64 * 1024;
constexpr int maxBlocks = 100;
// What a real scan can have: the standard quick block has 4 665 points, a step block a few
// hundred. More would only make the simulated data file huge (and block us while writing it).
constexpr int maxPointsPerBlock = 10000;
constexpr int maxPointsPerStart = 40000;
// Energies any beamline reaches, in eV; a position beyond (1e308 keV) is a mistake.
constexpr double maxEnergyEv = 200000;

const QString systemName = QStringLiteral("System");
// handleCommand compares the answer with this text to decide whether a Start goes ahead, so any
// other success text from execute() would keep the measurement from beginning.
const QString okAnswer = QStringLiteral("Ok:");

// The wire values of the standard sets as a reader says them: "0, 2 or 3".
QString standardTypeList()
{
    QString list;
    for (std::size_t k = 0; k < nodeBlockTypes.size(); ++k) {
        if (k > 0)
            list += k + 1 == nodeBlockTypes.size() ? QStringLiteral(" or ") : QStringLiteral(", ");
        list += QString::number(wireValue(nodeBlockTypes[k]));
    }
    return list;
}

bool toInt(const QString &s, int &v)
{
    bool ok = false;
    v = s.toInt(&ok);
    return ok;
}

bool toReal(const QString &s, double &v)
{
    bool ok = false;
    v = s.toDouble(&ok);
    return ok && std::isfinite(v);
}

// A block position in the unit of SetBlockUnit, in eV; degrees on a Si(111) crystal.
double toEv(double v, int unit)
{
    // Wavelengths convert as E = hc / lambda, and angles first give lambda = 2 d sin(theta) by
    // Bragg's law. In keV, 8.979 becomes 8979. A wavelength or sine that is not positive yields 0,
    // which SetBlock then refuses because it wants an energy above 0.
    switch (unit) {
    case UnitKeV:
        return v * 1000;
    case UnitA:
        return v > 0 ? units.hcEv / v : 0;
    case UnitDeg: {
        const double lambda = 2 * units.dRef * std::sin(v * M_PI / 180);
        return lambda > 0 ? units.hcEv / lambda : 0;
    }
    default:
        return v;
    }
}

} // namespace

KandorSim::KandorSim(const KandorSimOptions &options, QObject *parent)
    : QObject(parent)
    , m_opt(options)
    , m_link(new RelayLink(this))
    , m_reconnect(new QTimer(this))
    , m_energyTimer(new QTimer(this))
    , m_holderTimer(new QTimer(this))
    , m_darkTimer(new QTimer(this))
    , m_measTimer(new QTimer(this))
{
    // Single shot means one end event per move. Starting a timer that still runs restarts it, so
    // two quick SetCurrentEnergy commands give two "EvMovingCurTh 1" but a single "EvMovingCurTh
    // 0".
    for (QTimer *t : {m_reconnect, m_energyTimer, m_holderTimer, m_darkTimer, m_measTimer})
        t->setSingleShot(true);

    m_link->setName(m_opt.name);
    connect(m_link, &RelayLink::disconnected, this, &KandorSim::onDisconnected);
    connect(m_link, &RelayLink::loggedIn, this, [this] {
        m_wasLoggedIn = true;
        log(tr("Logged in to the relay at %1:%2 as %3")
                .arg(m_opt.host)
                .arg(m_opt.port)
                .arg(m_opt.name));
        emit loggedIn();
    });
    connect(m_link, &RelayLink::refused, this, [this](const QString &reply) {
        log(tr("The relay refused the login: %1").arg(reply.left(200)));
    });
    connect(m_link, &RelayLink::lineTooLong, this, [this] {
        log(tr("The relay sent a line longer than %1 bytes; reconnecting")
                .arg(RelayLink::MaxLineLength));
    });
    connect(m_link, &RelayLink::lineReceived, this, &KandorSim::handleLine);
    connect(m_reconnect, &QTimer::timeout, this, &KandorSim::connectToRelay);

    connect(m_energyTimer, &QTimer::timeout, this,
            [this] { sendEvent(QStringLiteral("EvMovingCurTh 0")); });
    // The holder name is read when the timer fires, so after overlapping moves the last requested
    // holder decides about the failure. A failed move reports the error first and then still
    // reports that the changer has stopped.
    connect(m_holderTimer, &QTimer::timeout, this, [this] {
        if (m_opt.failHolderSet && m_holder == m_opt.failHolder)
            sendEvent(QStringLiteral("EvErrChangerMove Sample holder [%1] could not be reached")
                          .arg(m_holder));
        sendEvent(QStringLiteral("EvChangerMoving 0"));
    });
    connect(m_darkTimer, &QTimer::timeout, this,
            [this] { sendEvent(QStringLiteral("EvEndDarkMeas")); });
    connect(m_measTimer, &QTimer::timeout, this, &KandorSim::finishMeasurement);
}

KandorSim::~KandorSim() = default;

// Everything that can fail locally is checked before the connection is attempted. True therefore
// means the set-up is usable, not that the relay was reached; a failed connection is handled later
// by onDisconnected().
bool KandorSim::start()
{
    if (!m_keys.read(m_opt.keyFile)) {
        m_error = m_keys.errorString();
        return false;
    }
    if (m_keys.keys().isEmpty()) {
        m_error = tr("Key file [%1] holds no key").arg(m_opt.keyFile);
        return false;
    }
    m_link->setKeys(m_keys.keys());
    const QFileInfo dir(m_opt.dataDir);
    if (!dir.isDir() || !dir.isWritable()) {
        m_error = tr("Data folder [%1] is not a writable folder").arg(dir.absoluteFilePath());
        return false;
    }
    if (!m_opt.journal.isEmpty()) {
        m_journal.setFileName(m_opt.journal);
        if (!m_journal.open(QIODevice::WriteOnly | QIODevice::Append)) {
            m_error = tr("Can't open journal [%1]: %2").arg(m_opt.journal, m_journal.errorString());
            return false;
        }
    }
    connectToRelay();
    return true;
}

void KandorSim::log(const QString &text)
{
    emit logMessage(text);
}

// Turns simulated seconds into a timer interval: 3 s at a time scale of 0.01 gives 30 ms. The
// negated test sends NaN as well as zero and negative values to 0, and the cap keeps a huge
// product from overflowing int.
int KandorSim::scaledMs(double seconds) const
{
    const double ms = seconds * m_opt.timeScale * 1000;
    if (!(ms > 0))
        return 0;
    return ms >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                         : int(std::lround(ms));
}

// ---- link ------------------------------------------------------------------------------------

void KandorSim::connectToRelay()
{
    m_link->connectToRelay(m_opt.host, m_opt.port);
}

void KandorSim::scheduleReconnect()
{
    // Restarting a running timer would push the retry back, so a further disconnect during the
    // wait leaves it alone.
    if (!m_reconnect->isActive())
        m_reconnect->start(m_opt.retryMs);
}

// m_wasLoggedIn stays true after the first login, unlike the parameter, which describes the
// connection that just ended. Failed attempts reach the debug log only before that first login;
// later ones are retried without a message.
void KandorSim::onDisconnected(bool wasLoggedIn)
{
    if (wasLoggedIn)
        log(tr("Lost the relay; logging in again when it is back"));
    else if (!m_wasLoggedIn)
        qCDebug(lcKandorSim) << "relay not reachable:" << m_link->errorString();
    scheduleReconnect();
}

void KandorSim::handleLine(const QByteArray &line)
{
    // Journalling comes before any filter, so the journal also holds overlong lines, invalid ones
    // and those meant for other nodes.
    journal(line);
    if (line.size() > maxCommandLength) {
        qCDebug(lcKandorSim) << "ignoring a line of" << line.size() << "bytes";
        return;
    }
    const AMsg m(QString::fromUtf8(line));
    if (m.valid && m.type == AMsgType::Ask && m.toNode == m_opt.name)
        handleCommand(m);
}

void KandorSim::journal(const QByteArray &line)
{
    if (!m_journal.isOpen())
        return;
    m_journal.write(line + '\n');
    // Flushed after each line so that a test reading the journal while the simulator runs sees the
    // latest command.
    m_journal.flush();
}

void KandorSim::writeLine(const QByteArray &bytes)
{
    m_link->write(bytes);
}

// The answer swaps the command's addresses and repeats its name after "@", so an accepted
// SetXafsMode comes back as "@SetXafsMode Ok:". Without a login it is dropped, not kept for later.
void KandorSim::sendAnswer(const AMsg &m, const QString &answer)
{
    if (!m_link->isLoggedIn())
        return;
    writeLine(composeLine(joinNodeName(m.toNode, m.toCh), m.from,
                          QStringLiteral("@%1 %2").arg(m.msg, answer)));
}

void KandorSim::sendEvent(const QString &event)
{
    // The queue is used only between the two assignments of m_inCommand in handleCommand(). Events
    // from timers arrive outside that span and are sent at once.
    if (m_inCommand) {
        m_deferred << event;
        return;
    }
    if (!m_link->isLoggedIn()) {
        qCDebug(lcKandorSim) << "not logged in, event lost:" << event;
        return;
    }
    writeLine(composeLine(m_opt.name, systemName, QStringLiteral("_") + event));
}

// ---- commands --------------------------------------------------------------------------------

void KandorSim::handleCommand(const AMsg &m)
{
    ++m_commands;
    // File names and comments may hold blanks: they are the whole text after the command's
    // separating blank.
    QString text = m.paramText;
    if (!text.isEmpty() && text.at(0).isSpace())
        text.remove(0, 1);
    // Events caused by the command follow its answer.
    m_inCommand = true;
    // The measurement begins only after Start was accepted but still inside the deferring span, so
    // its start event, or its simulated failure, follows the "Ok:" answer.
    const QString answer = execute(m.msg, m.params, text);
    if (m.msg == QLatin1String("Start") && answer == okAnswer)
        beginMeasurement();
    m_inCommand = false;
    sendAnswer(m, answer);
    // The flag is already cleared here, so sendEvent() writes directly instead of queueing again.
    // Taking the list out first leaves m_deferred empty for the next command.
    const QStringList events = std::exchange(m_deferred, {});
    for (const QString &e : events)
        sendEvent(e);

    // Both faults count every command handled, refused ones included, and come after the answer
    // and its events. With both set to the same number, the error event is written before the
    // connection is closed.
    if (m_opt.remoteErrorAfter > 0 && m_commands == m_opt.remoteErrorAfter)
        sendEvent(
            QStringLiteral("EvErrRemote Simulated remote error after command %1").arg(m_commands));
    if (m_opt.dropAfter > 0 && m_commands == m_opt.dropAfter) {
        log(tr("Dropping the relay connection after command %1").arg(m_commands));
        m_link->disconnectFromRelay();
    }
}

// Runs one command and returns the text of its answer. Parameters are checked before anything is
// stored, so a refused command leaves the earlier settings in force. Start is only judged here;
// handleCommand() begins the measurement.
QString KandorSim::execute(const QString &cmd, const QStringList &p, const QString &text)
{
    // value() gives an empty string for a missing parameter, which the number checks then refuse
    // like any other bad input.
    const QString first = p.value(0);
    int i = 0;
    double x = 0;
    auto bad = [&cmd](const QString &what) {
        return QStringLiteral("Er: %1 needs %2").arg(cmd, what);
    };

    if (cmd == QLatin1String("SetTolvane")) {
        if (!toInt(first, i))
            return bad(tr("0 or 1"));
        m_tolvane = i;
    } else if (cmd == QLatin1String("Stop")) {
        // Stop without a running measurement changes nothing and is still answered with "Ok:".
        // Otherwise the timer is cancelled, so no data file is written for the stopped run.
        if (m_measuring) {
            m_measTimer->stop();
            m_measuring = false;
            log(tr("Measurement stopped"));
            // A measurement told to never end stays silent; any other reports its end.
            if (m_measurements != m_opt.neverEnd)
                sendEvent(m_measuringQuick ? QStringLiteral("EvEndQMeas")
                                           : QStringLiteral("EvEndMeas"));
        }
    } else if (cmd == QLatin1String("RemoteOn")) {
    } else if (cmd == QLatin1String("SelectAtom")) {
        if (!toInt(first, i) || i < 1 || i > 118)
            return bad(tr("an atomic number"));
        m_atom = i;
    } else if (cmd == QLatin1String("SelectEdge")) {
        // The number indexes the edge list of the element table and the edge labels of the data
        // file, so both must keep the same order.
        if (!toInt(first, i) || i < 0 || i > 3)
            return bad(tr("an edge number 0 to 3"));
        m_edge = i;
    } else if (cmd == QLatin1String("SetCurrentEnergy")) {
        if (!toReal(first, x) || x <= 0 || x * 1000 > maxEnergyEv)
            return bad(tr("an energy in keV"));
        m_energyKeV = x;
        // The timer can fire only once control is back in the event loop, so even a zero delay
        // puts the end event after the answer and this one.
        sendEvent(QStringLiteral("EvMovingCurTh 1"));
        m_energyTimer->start(scaledMs(energyMoveSeconds));
    } else if (cmd == QLatin1String("MoveSHolderTo")) {
        m_holder = text;
        sendEvent(QStringLiteral("EvChangerMoving 1"));
        m_holderTimer->start(scaledMs(holderMoveSeconds));
    } else if (cmd == QLatin1String("SetXafsMode")) {
        if (!toInt(first, i) || (i != 0 && i != 1))
            return bad(tr("1 (quick) or 0 (step)"));
        m_quick = i == 1;
    } else if (cmd == QLatin1String("SelectXafsMeasMode")) {
        if (!toInt(first, i))
            return bad(tr("a mode code"));
        m_measMode = i;
    } else if (cmd == QLatin1String("SetXafsFileName")) {
        m_fileName = text;
    } else if (cmd == QLatin1String("SetXafsMeasComment")) {
        m_comment = text;
    } else if (cmd == QLatin1String("SelectXafsMeasType")) {
        if (!toInt(first, i) || !nodeBlockTypeFromWire(i))
            return bad(tr("a standard type %1").arg(standardTypeList()));
        m_measType = i;
        m_useStdSet = true;
    } else if (cmd == QLatin1String("GetBlockNum")) {
        return QString::number(standardBlockCount(m_measType, m_quick));
    } else if (cmd == QLatin1String("SetMeasTime")) {
        if (!toInt(first, i) || i < 0 || i >= maxBlocks || !toReal(p.value(1), x) || x < 0)
            return bad(tr("a block number and a time"));
        // Gaps are filled with the last known time, or 1 s at the start. On an empty list,
        // "SetMeasTime 2 5" gives 1, 1, 5; a following "SetMeasTime 4 3" gives 1, 1, 5, 5, 3.
        while (m_times.size() <= i)
            m_times.append(m_times.isEmpty() ? 1.0 : m_times.last());
        m_times[i] = x;
    } else if (cmd == QLatin1String("SetBlockUnit")) {
        if (!toInt(first, i) || i < 0 || i >= unitCount)
            return bad(tr("a unit 0 to 3"));
        // Applies to SetBlock commands that follow. Blocks already stored are in eV and keep their
        // energies when the unit changes.
        m_blockUnit = i;
        m_useStdSet = false;
    } else if (cmd == QLatin1String("SetBlockNum")) {
        if (!toInt(first, i) || i < 1 || i > maxBlocks)
            return bad(tr("a block count 1 to %1").arg(maxBlocks));
        // Must come before SetBlock, which accepts only indexes below this size. Blocks that still
        // fit keep their contents when the count changes.
        m_userBlocks.resize(i);
        m_useStdSet = false;
    } else if (cmd == QLatin1String("SetBlock")) {
        double s = 0, e = 0, t = 0, pts = 0;
        // Limits are tested after conversion to eV, so one range serves all units.
        const auto energy = [this](double v) {
            const double ev = toEv(v, m_blockUnit);
            return std::isfinite(ev) && ev > 0 && ev <= maxEnergyEv;
        };
        // The fourth parameter, p.value(3), is not looked at. The point count is read as a real
        // number and cut to a whole one, so 10.9 gives 10 points.
        if (!toInt(first, i) || i < 0 || i >= m_userBlocks.size() || !toReal(p.value(1), s) ||
            !toReal(p.value(2), e) || !energy(s) || !energy(e) || !toReal(p.value(4), t) || t < 0 ||
            !toReal(p.value(5), pts) || pts < 1 || pts > maxPointsPerBlock)
            return bad(tr("a block number below the block count, start, end, 0, time, points"));
        m_userBlocks[i] = SimBlock{toEv(s, m_blockUnit), toEv(e, m_blockUnit), int(pts), t};
        m_useStdSet = false;
    } else if (cmd == QLatin1String("SetMeasDarkTime")) {
        if (!toReal(first, x) || x < 0)
            return bad(tr("a time in seconds"));
        m_darkTime = x;
    } else if (cmd == QLatin1String("MeasDark")) {
        m_darkTimer->start(scaledMs(m_darkTime));
    } else if (cmd == QLatin1String("SetMeasDarkMode")) {
        if (!toInt(first, i))
            return bad(tr("a mode number"));
        m_darkMode = i;
    } else if (cmd == QLatin1String("Start")) {
        if (m_measuring)
            return tr("Er: A measurement is in progress");
        qint64 points = 0;
        // Adds up the blocks of the scan as set now. Four user blocks of 10 000 points just pass;
        // a fifth makes 50 000 and the Start is refused, without counting as a start or a
        // measurement.
        for (const SimBlock &b : currentMeasurement().blocks)
            points += b.points;
        if (points > maxPointsPerStart)
            return tr("Er: A measurement may have at most %1 points, not %2")
                .arg(maxPointsPerStart)
                .arg(points);
    } else {
        return tr("Er: Unknown command [%1]").arg(cmd);
    }
    return okAnswer;
}

// ---- measurement -----------------------------------------------------------------------------

int KandorSim::standardBlockCount(int measType, bool quick)
{
    return int(standardBlocks(measType, quick).size());
}

// An unknown type gives an empty list, hence a block count of 0. A quick scan is one block; step
// scans have three for Xanes and four otherwise.
QList<SimBlock> KandorSim::standardBlocks(int measType, bool quick)
{
    // Settled points of the standard layouts, relative to the edge.
    const std::optional<NodeBlockType> type = nodeBlockTypeFromWire(measType);
    if (!type)
        return {};
    // Both quick blocks come to about 0.3 eV per point: 800 eV over 2666 points and 1400 eV over
    // 4665.
    if (quick)
        return *type == NodeBlockType::Xanes ? QList<SimBlock>{{-300, 500, 2666, 1}}
                                             : QList<SimBlock>{{-300, 1100, 4665, 1}};
    if (*type == NodeBlockType::Xanes)
        return {{-300, -40, 40, 1}, {-40, 50, 300, 1}, {50, 500, 45, 1}};
    // The edge region spans 90 eV, so 300 points give steps of 0.3 eV and 90 points steps of 1 eV.
    return {{-300, -40, 40, 1},
            {-40, 50, *type == NodeBlockType::Xafs ? 300 : 90, 1},
            {50, 500, 180, 1},
            {500, 1100, 100, 1}};
}

// Prefers the table, whose energies are in keV, and only if the entry found really carries the
// selected number. Otherwise the last set energy is taken as the scan's start: 8.679 keV gives
// 8679 + 300 = 8979 eV.
double KandorSim::edgeEnergyEv() const
{
    const aAtom &atom = xrayDataBase.atomByNumber(m_atom);
    if (atom.number == m_atom && m_edge < atom.edges.size() && atom.edges.at(m_edge).energy > 0)
        return atom.edges.at(m_edge).energy * 1000;
    // Without the element table: the standard scans start 300 eV below the edge.
    if (m_energyKeV > 0)
        return m_energyKeV * 1000 + 300;
    return 8979; // Cu K
}

// Builds a self-contained copy of the settings. Start uses it to count points and
// beginMeasurement() keeps it, so commands arriving during a run do not alter the file being
// prepared.
SimMeasurement KandorSim::currentMeasurement() const
{
    SimMeasurement m;
    m.atom = m_atom;
    const aAtom &atom = xrayDataBase.atomByNumber(m_atom);
    if (atom.number == m_atom)
        m.symbol = atom.symbol;
    m.edge = m_edge;
    m.edgeEv = edgeEnergyEv();
    m.quick = m_quick;
    m.measMode = m_measMode;
    // The -1 makes the data file say "user defined" instead of naming a standard type.
    m.measType = m_useStdSet ? m_measType : -1;
    m.comment = m_comment;
    m.givenName = m_fileName;
    m.times = m_times;
    m.darkTime = m_darkTime;
    m.darkMode = m_darkMode;

    // Blocks beyond the list reuse its last time: with times 2 and 5, four blocks get 2, 5, 5 and
    // 5. User blocks carry their own time from SetBlock and do not pass through here.
    auto timeOf = [this](int i) {
        if (m_times.isEmpty())
            return 1.0;
        return m_times.value(i, m_times.last());
    };
    if (m_useStdSet) {
        m.blocks = standardBlocks(m_measType, m_quick);
        for (int i = 0; i < m.blocks.size(); ++i) {
            m.blocks[i].startEv += m.edgeEv;
            m.blocks[i].endEv += m.edgeEv;
            m.blocks[i].time = timeOf(i);
        }
    } else {
        m.blocks = m_userBlocks;
    }
    if (m_quick) {
        // A quick scan sweeps its range in the given time, whatever the point count.
        double t = 0;
        for (const SimBlock &b : m.blocks)
            t += b.time;
        m.quickTime = t;
    }
    return m;
}

void KandorSim::beginMeasurement()
{
    ++m_starts;
    // A simulated failure uses up a start but not a measurement number. With failStart and
    // neverEnd both 1, the first accepted Start fails and the second becomes the measurement that
    // never ends.
    if (m_opt.failStart > 0 && m_starts == m_opt.failStart) {
        sendEvent(QStringLiteral("EvErrStartXAFSMeas Simulated failure to start measurement %1")
                      .arg(m_starts));
        return;
    }
    ++m_measurements;
    m_running = currentMeasurement();
    m_measuring = true;
    m_measuringQuick = m_running.quick;
    sendEvent(m_measuringQuick ? QStringLiteral("EvStartQMeas") : QStringLiteral("EvStartMeas"));
    // No timer is started, so m_measuring stays true and further Starts are refused until a Stop
    // arrives.
    if (m_measurements == m_opt.neverEnd) {
        log(tr("Measurement %1 will never end").arg(m_measurements));
        return;
    }
    double seconds = m_running.quickTime;
    // Step scans wait at every point: a standard Xanes scan at 1 s has 40 + 300 + 45 points and
    // takes 385 s, or 3.85 s at a time scale of 0.01.
    if (!m_running.quick) {
        seconds = 0;
        for (const SimBlock &b : m_running.blocks)
            seconds += b.points * b.time;
    }
    m_measTimer->start(scaledMs(seconds));
    return;
}

void KandorSim::finishMeasurement()
{
    if (!m_measuring)
        return;
    m_measuring = false;
    QString path, error;
    if (SimDataFile::write(m_opt.dataDir, m_running, path, error)) {
        m_lastDataFile = path;
        log(tr("Data file written: %1").arg(path));
        emit dataFileWritten(path);
    } else {
        log(error);
        // The measurement is over, but its data is not where the operator expects it.
        sendEvent(QStringLiteral("EvErrRemote ") + error);
    }
    // Sent after the file is closed, so whoever reacts to the end event finds complete data. It
    // follows the error event when writing failed.
    sendEvent(m_measuringQuick ? QStringLiteral("EvEndQMeas") : QStringLiteral("EvEndMeas"));
}
