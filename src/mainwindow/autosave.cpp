#include "mainwindow/autosave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {
Q_LOGGING_CATEGORY(lcAutosave, "tolvane.mainwindow.autosave")
}

namespace {
// Names of their own beyond this many programs in one folder are not worth looking for.
constexpr int maxSlots = 50;
} // namespace

Autosave::Autosave(QObject *parent)
    : QObject(parent)
{
}

Autosave::~Autosave() = default;

void Autosave::setDirectory(const QString &dir)
{
    m_lock.reset();
    m_dir = dir;
    useSlot(1);
}

void Autosave::useSlot(int slot)
{
    // Slot 1 keeps the names that sessions before the lock wrote.
    m_base = slot == 1 ? QStringLiteral("tolvane-autosave")
                       : QStringLiteral("tolvane-autosave-%1").arg(slot);
    m_path = QDir(m_dir).absoluteFilePath(m_base + QStringLiteral(".csv"));
}

QString Autosave::previousFilePath() const
{
    return QDir(m_dir).absoluteFilePath(m_base + QStringLiteral("-previous.csv"));
}

QString Autosave::lockFilePath() const
{
    return QDir(m_dir).absoluteFilePath(m_base + QStringLiteral(".lock"));
}

bool Autosave::isLocked() const
{
    return m_lock && m_lock->isLocked();
}

QString Autosave::claim()
{
    m_lock.reset();
    const QString usual = QDir(m_dir).absoluteFilePath(fileName());
    for (int slot = 1; slot <= maxSlots; ++slot) {
        useSlot(slot);
        auto lock = std::make_unique<QLockFile>(lockFilePath());
        // Held for the whole session, however long: only a lock whose program is gone is stale.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            if (slot == 1)
                return QString();
            return tr("Another Tolvane is running with the autosave %1; this one autosaves to "
                      "%2 and leaves the other's files alone.")
                .arg(usual, m_path);
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // A folder that takes no lock takes no autosave either; save() reports that.
            qCDebug(lcAutosave) << "cannot lock" << lockFilePath() << lock->error();
            useSlot(1);
            return QString();
        }
    }
    // Every name is held: rather no autosave than one over another program's.
    qCDebug(lcAutosave) << "no free autosave name in" << m_dir;
    m_path.clear();
    return tr("Every autosave name in %1 is in use by another Tolvane; this one does not "
              "autosave.")
        .arg(m_dir);
}

QString Autosave::takeOverPrevious()
{
    if (m_path.isEmpty())
        return QString();
    const QString previous = previousFilePath();
    if (QFileInfo::exists(m_path)) {
        QFile::remove(previous);
        if (!QFile::rename(m_path, previous)) {
            // Never overwrite what may be the only copy of a lost schedule: this session
            // writes a file of its own instead.
            const QString kept = m_path;
            m_path = QDir(m_dir).absoluteFilePath(
                QStringLiteral("%1-%2.csv")
                    .arg(m_base)
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMdd-hhmmss"))));
            qCDebug(lcAutosave) << "cannot move" << kept << "to" << previous;
            m_previousSession = kept;
            return describe(kept);
        }
    }
    if (!QFileInfo::exists(previous))
        return QString();
    m_previousSession = previous;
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
