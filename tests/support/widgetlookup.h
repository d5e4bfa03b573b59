#pragma once

#include <QLatin1String>
#include <QObject>
#include <QtGlobal>

namespace testsupport {

// The child widget of that object name; a missing one ends the test run.
template <class T> T *child(const QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no child named %s", name);
    return w;
}

} // namespace testsupport
