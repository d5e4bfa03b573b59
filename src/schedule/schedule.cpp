/*
 * Keeps the schedule's lines in two lists, the visible order and the cut buffer, and moves
 * pointers between them. A line is wired up once by adopt(), which also makes the schedule its
 * parent, and its connections survive cut() and bringBack(). Each operation that alters a list
 * emits changed() once, after the lists are consistent.
 */
#include "schedule/schedule.h"

#include "schedule/scheduleline.h"

Schedule::Schedule(QObject *parent)
    : QObject(parent)
{
}

Schedule::~Schedule() = default; // lines are children

int Schedule::indexOf(const ScheduleLine *line) const
{
    return int(m_lines.indexOf(const_cast<ScheduleLine *>(line)));
}

void Schedule::adopt(ScheduleLine *line)
{
    if (line->parent() != this)
        line->setParent(this);
    connect(line, &ScheduleLine::log, this, &Schedule::log, Qt::UniqueConnection);
    // Qt::UniqueConnection does not work with lambdas, so adopting a line twice would emit
    // lineEdited() twice per edit.
    connect(line, &ScheduleLine::fieldChanged, this, [this, line] { emit lineEdited(line); });
    connect(line, &ScheduleLine::blocksChanged, this, [this, line] { emit lineEdited(line); });
}

ScheduleLine *Schedule::insertNew(int i)
{
    auto *line = new ScheduleLine(this);
    adopt(line);
    m_lines.insert(qBound(0, i, size()), line);
    emit changed();
    return line;
}

void Schedule::append(const QList<ScheduleLine *> &lines)
{
    for (ScheduleLine *line : lines) {
        adopt(line);
        m_lines.append(line);
    }
    emit changed();
}

void Schedule::move(int from, int to)
{
    // The target is an index in the list after the move, so size() itself is refused.
    if (from < 0 || from >= size() || to < 0 || to >= size() || from == to)
        return;
    m_lines.move(from, to);
    emit changed();
}

void Schedule::copyToCutBuffer(int i)
{
    if (i < 0 || i >= size())
        return;
    auto *line = new ScheduleLine(this);
    adopt(line);
    line->copyFrom(*m_lines.at(i));
    m_cut.append(line);
    emit changed();
}

void Schedule::cut(int i)
{
    if (i < 0 || i >= size())
        return;
    m_cut.append(m_lines.takeAt(i));
    emit changed();
}

void Schedule::cutAll()
{
    while (!m_lines.isEmpty())
        m_cut.append(m_lines.takeLast());
    emit changed();
}

bool Schedule::bringBack(int i)
{
    if (m_cut.isEmpty())
        return false;
    m_lines.insert(qBound(0, i, size()), m_cut.takeLast());
    emit changed();
    return true;
}
