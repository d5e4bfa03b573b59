#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "core/severity.h"

class ScheduleLine;

// The schedule: the ordered lines and the cut buffer, without widgets. Lines are never deleted
// while the schedule lives: a line taken out of the list goes to the cut buffer, and comes back
// from its end. The schedule owns every line in either list.
class Schedule : public QObject
{
    Q_OBJECT
public:
    explicit Schedule(QObject *parent = nullptr);
    ~Schedule() override;

    const QList<ScheduleLine *> &lines() const { return m_lines; }
    const QList<ScheduleLine *> &cutBuffer() const { return m_cut; }
    int size() const { return int(m_lines.size()); }
    ScheduleLine *at(int i) const { return m_lines.value(i); }
    int indexOf(const ScheduleLine *line) const;

    // A new line at position i (clamped to 0 .. size()); returns it.
    ScheduleLine *insertNew(int i);
    // Adopts lines made elsewhere (read from a file) at the end of the list.
    void append(const QList<ScheduleLine *> &lines);
    // Moves line from to position to (both within the list).
    void move(int from, int to);
    // A copy of line i to the end of the cut buffer.
    void copyToCutBuffer(int i);
    // Line i to the end of the cut buffer.
    void cut(int i);
    // Every line to the cut buffer, the last first (so that bring-back restores the first).
    void cutAll();
    // The last line of the cut buffer back into the list at position i; false when empty.
    bool bringBack(int i);

signals:
    // The list or the cut buffer changed (lines added, moved or taken out).
    void changed();
    // A value of a line of the list or the cut buffer changed.
    void lineEdited(ScheduleLine *line);
    // What a line of the list or the cut buffer says to the operator.
    void log(const QString &msg, Severity severity);

private:
    void adopt(ScheduleLine *line);

    QList<ScheduleLine *> m_lines;
    QList<ScheduleLine *> m_cut;
};
