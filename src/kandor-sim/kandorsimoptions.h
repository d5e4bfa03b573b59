#pragma once

#include <QString>

// Settings of one simulated measurement node; the fault counters count from 1, 0 = off.
struct KandorSimOptions
{
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 6057;
    QString name = QStringLiteral("Kandor");
    QString keyFile;
    double timeScale = 1.0; // every simulated duration is multiplied by this
    QString dataDir = QStringLiteral(".");
    QString journal;    // empty: no journal
    int retryMs = 1000; // wait before logging in again after the relay went away

    int failStart = 0; // the Nth "Start" fails to start
    bool failHolderSet = false;
    QString failHolder;       // "MoveSHolderTo" this holder fails
    int remoteErrorAfter = 0; // remote error after the Nth command
    int neverEnd = 0;         // the Nth measurement never ends
    int dropAfter = 0;        // close the connection after the Nth command
};
