#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// Keeps the schedule safe from a crash: after every change its CSV text is written, atomically,
// to an autosave file in the schedule folder; a text equal to the one last written (or to the
// empty schedule of a fresh start) writes nothing. An explicit Save is not touched.
class Autosave : public QObject
{
    Q_OBJECT

public:
    static QString fileName() { return QStringLiteral("tolvane-autosave.csv"); }
    static QString previousFileName() { return QStringLiteral("tolvane-autosave-previous.csv"); }

    explicit Autosave(QObject *parent = nullptr);

    void setDirectory(const QString &dir);
    QString filePath() const { return m_path; }
    QString previousFilePath() const;

    // At start-up: moves the last session's autosave out of this session's way and says when
    // it was written, where, and how to load it. Empty when there is none.
    QString takeOverPrevious();

    // Writes csvText unless it equals what was written last. True when it wrote.
    bool save(const QString &csvText);
    QString lastText() const { return m_last; }

signals:
    void log(const QString &msg, const QColor &color);

private:
    QString describe(const QString &path) const;

    QString m_dir;
    QString m_path;
    QString m_last;
    bool m_failed = false; // report a failing disk once, not after every edit
};
