#pragma once

#include "helperprocess.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

class Body;

// The whole program against real orvel-relay and kandor-sim processes on a free loopback
// port, in a temporary folder: keys, data files, journal, log file and history file all stay
// there. Prompts are acknowledged as soon as they appear.
class Beamline : public QObject
{
    Q_OBJECT
public:
    explicit Beamline(QObject *parent = nullptr);
    ~Beamline() override;

    // Starts the relay and the node (with extra kandor-sim options), builds the main window
    // and loads the schedule; false with the reason in error().
    bool setUp(const QByteArray &scheduleCsv, const QStringList &simArgs);
    // Configuration lines read after the usual ones; before setUp().
    void setExtraConfig(const QByteArray &lines) { m_extraConfig = lines; }
    bool waitReady(int timeoutMs = 30000);
    // A new relay on the port of the last one, after it was killed.
    bool restartRelay();
    // The node started again with the options of setUp(), after it was killed.
    bool restartSim();
    // Presses Connect and waits until the relay and the node are ready again.
    bool reconnect(int timeoutMs = 30000);
    void press(const char *button);
    void resumeFromHere();
    bool waitFinished(int count, int timeoutMs = 120000);

    Body *body() const { return m_body; }
    QString error() const { return m_error; }
    QString dataDir() const { return m_dataDir; }
    QString workDir() const { return m_work.path(); }
    QString keyDir() const { return m_keyDir; }
    quint16 port() const { return m_port; }
    QList<bool> finishes() const { return m_finishes; }
    HelperProcess &relay() { return m_relay; }
    HelperProcess &sim() { return m_sim; }
    int relayStarts() const { return m_relayStarts; }

    // Data-file names of the schedule's lines that are missing in the data folder.
    QStringList missingDataFiles() const;
    // Every place outside the key files where one of the keys shows up.
    QStringList keyLeaks() const;
    QString diagnostics() const;

private:
    bool fail(const QString &why);
    bool startRelay(quint16 port);
    void acknowledgePrompts();

    QTemporaryDir m_work;
    QString m_keyDir;
    QString m_dataDir;
    QList<QByteArray> m_keys;
    HelperProcess m_relay{QStringLiteral("orvel-relay")};
    HelperProcess m_sim{QStringLiteral("kandor-sim")};
    quint16 m_port = 0;
    int m_relayStarts = 0;
    Body *m_body = nullptr;
    QList<bool> m_finishes;
    QString m_error;
    QByteArray m_extraConfig;
    QStringList m_simArgs;
    int m_simStarts = 0;
};
