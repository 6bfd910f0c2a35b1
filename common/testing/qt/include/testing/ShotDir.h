#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace testsupport {

/// The folder the screenshot tests save their pictures into: $SHOT_DIR, created if missing.
/// Empty when the variable is not set or the folder cannot be made (the caller skips then).
inline std::optional<QDir> ShotDir()
{
    const QString path = qEnvironmentVariable("SHOT_DIR");
    if (path.isEmpty() || !QDir().mkpath(path))
        return std::nullopt;
    return QDir(path);
}

} // namespace testsupport
