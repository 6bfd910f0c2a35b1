#pragma once

#include <QObject>
#include <QString>

namespace testsupport {

/// The descendant of `parent` with that object name and type. A missing one ends the test run at
/// once with the name: a test must not go on to dereference a control that is not there.
template <typename T>
T* Child(const QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QLatin1String(name));
    if (child == nullptr)
        qFatal("no control %s", name);
    return child;
}

} // namespace testsupport
