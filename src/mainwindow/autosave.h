#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

class QLockFile;

// Keeps the schedule safe from a crash: after every change its CSV text is written, atomically,
// to an autosave file in the schedule folder; a text equal to the one last written (or to the
// empty schedule of a fresh start) writes nothing. An explicit Save is not touched.
//
// Several programs may share one schedule folder. Each holds a lock file beside the autosave it
// writes, for as long as it runs, and never moves or overwrites an autosave whose lock another
// running program holds: the second one takes a name of its own ("tolvane-autosave-2.csv").
class Autosave : public QObject
{
    Q_OBJECT

public:
    static QString fileName() { return QStringLiteral("tolvane-autosave.csv"); }
    static QString previousFileName() { return QStringLiteral("tolvane-autosave-previous.csv"); }

    explicit Autosave(QObject *parent = nullptr);
    ~Autosave() override;

    void setDirectory(const QString &dir);
    QString filePath() const { return m_path; }
    QString previousFilePath() const;
    QString lockFilePath() const;

    // At start-up, before takeOverPrevious(): locks the folder's autosave for this program, or,
    // while another running program holds it, the first free name of its own. Returns what the
    // operator is told about a name of its own; empty when the usual name was free. A lock left
    // by a program that is gone is taken over.
    QString claim();
    bool isLocked() const;

    // At start-up: moves the last session's autosave out of this session's way and says when
    // it was written, where, and how to load it. Empty when there is none.
    QString takeOverPrevious();
    // The file that holds the last session's autosave after takeOverPrevious(); empty when
    // there is none.
    QString previousSessionFile() const { return m_previousSession; }

    // Writes csvText unless it equals what was written last. True when it wrote.
    bool save(const QString &csvText);
    QString lastText() const { return m_last; }

signals:
    void log(const QString &msg, const QColor &color);

private:
    QString describe(const QString &path) const;
    void useSlot(int slot);

    QString m_dir;
    QString m_base; // file name without ".csv" of the autosave in use
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    QString m_last;
    QString m_previousSession;
    bool m_failed = false; // report a failing disk once, not after every edit
};
