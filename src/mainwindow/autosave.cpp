#include "mainwindow/autosave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {
Q_LOGGING_CATEGORY(lcAutosave, "tolvane.mainwindow.autosave")
}

Autosave::Autosave(QObject *parent)
    : QObject(parent)
{
}

void Autosave::setDirectory(const QString &dir)
{
    m_dir = dir;
    m_path = QDir(dir).absoluteFilePath(fileName());
}

QString Autosave::previousFilePath() const
{
    return QDir(m_dir).absoluteFilePath(previousFileName());
}

QString Autosave::takeOverPrevious()
{
    const QString previous = previousFilePath();
    if (QFileInfo::exists(m_path)) {
        QFile::remove(previous);
        if (!QFile::rename(m_path, previous)) {
            // Never overwrite what may be the only copy of a lost schedule: this session
            // writes a file of its own instead.
            const QString kept = m_path;
            m_path = QDir(m_dir).absoluteFilePath(
                QStringLiteral("tolvane-autosave-%1.csv")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss"))));
            qCDebug(lcAutosave) << "cannot move" << kept << "to" << previous;
            return describe(kept);
        }
    }
    if (!QFileInfo::exists(previous))
        return QString();
    return describe(previous);
}

QString Autosave::describe(const QString &path) const
{
    const QDateTime written = QFileInfo(path).lastModified();
    return tr("The last autosave of a schedule was written at %1 to %2. To recover it, press "
              "\"Load\" and choose that file.")
        .arg(written.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), path);
}

bool Autosave::save(const QString &csvText)
{
    if (csvText == m_last || m_path.isEmpty())
        return false;
    QSaveFile file(m_path);
    const QByteArray bytes = csvText.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        qCDebug(lcAutosave) << "Can't write" << m_path << file.errorString();
        if (!m_failed) {
            emit log(tr("Can't autosave the schedule to %1: %2").arg(m_path, file.errorString()),
                     QColor(Qt::red));
        }
        m_failed = true;
        return false;
    }
    if (m_failed)
        emit log(tr("The schedule is autosaved to %1 again.").arg(m_path), QColor(Qt::black));
    m_failed = false;
    m_last = csvText;
    return true;
}
