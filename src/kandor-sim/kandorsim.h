#pragma once

#include "kandor-sim/kandorsimoptions.h"
#include "kandor-sim/simdatafile.h"
#include "relay/keyfile.h"
#include "relay/relaylink.h"

#include <QFile>
#include <QLoggingCategory>
#include <QObject>
#include <QStringList>

class AMsg;
class QTimer;

Q_DECLARE_LOGGING_CATEGORY(lcKandorSim)

// A stand-in for the beamline's measurement program: logs in to the relay as one node, keeps
// the state its commands set, and answers and sends events as a real node would, with every
// duration scaled by the time scale.
class KandorSim : public QObject
{
    Q_OBJECT
public:
    using LinkState = RelayLink::State;

    explicit KandorSim(const KandorSimOptions &options, QObject *parent = nullptr);
    ~KandorSim() override;

    // Reads the key file, opens the journal and the data folder, then connects. False with the
    // reason in errorString() when one of them is unusable.
    bool start();
    QString errorString() const { return m_error; }

    LinkState linkState() const { return m_link->state(); }
    QString lastDataFile() const { return m_lastDataFile; }

    // Standard block sets of the measurement program, positions relative to the edge in eV.
    static QList<SimBlock> standardBlocks(int measType, bool quick);
    static int standardBlockCount(int measType, bool quick);

signals:
    void logMessage(const QString &text);
    void loggedIn();
    void dataFileWritten(const QString &path);

private:
    void connectToRelay();
    void scheduleReconnect();
    void onDisconnected(bool wasLoggedIn);
    void handleLine(const QByteArray &line);
    void handleCommand(const AMsg &m);
    QString execute(const QString &cmd, const QStringList &params, const QString &text);
    void beginMeasurement();
    void finishMeasurement();
    void sendAnswer(const AMsg &m, const QString &answer);
    void sendEvent(const QString &event);
    void writeLine(const QByteArray &bytes);
    void journal(const QByteArray &line);
    void log(const QString &text);
    int scaledMs(double seconds) const;
    double edgeEnergyEv() const;
    SimMeasurement currentMeasurement() const;

    KandorSimOptions m_opt;
    KeyFile m_keys;
    QFile m_journal;
    QString m_error;
    RelayLink *m_link = nullptr;
    QTimer *m_reconnect = nullptr;
    bool m_wasLoggedIn = false;
    bool m_inCommand = false;
    QStringList m_deferred; // events of the command being handled, sent after its answer

    QTimer *m_energyTimer = nullptr;
    QTimer *m_holderTimer = nullptr;
    QTimer *m_darkTimer = nullptr;
    QTimer *m_measTimer = nullptr;

    // What the commands set.
    int m_tolvane = 0;
    int m_atom = 0;
    int m_edge = 0;
    double m_energyKeV = 0;
    QString m_holder;
    bool m_quick = false;
    int m_measMode = 0;
    int m_measType = 0;
    bool m_useStdSet = true;
    QString m_fileName;
    QString m_comment;
    QList<double> m_times;
    int m_blockUnit = 0;
    QList<SimBlock> m_userBlocks;
    double m_darkTime = 10;
    int m_darkMode = 0;

    int m_commands = 0;
    int m_starts = 0;
    int m_measurements = 0;
    bool m_measuring = false;
    bool m_measuringQuick = false;
    SimMeasurement m_running;
    QString m_lastDataFile;
};
