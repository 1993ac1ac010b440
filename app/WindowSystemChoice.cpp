// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowSystemChoice.h"

namespace ws {

// Settles the platform by elimination: a choice already made in the environment or on the command
// line returns empty at once, and xcb is named only when a Wayland session also has DISPLAY set.
QByteArray PreferredPlatform(const QStringList& arguments, const QProcessEnvironment& environment) {
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()) return {};
    for (const QString& argument : arguments.mid(1))
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) || argument.startsWith(QLatin1String("--platform=")))
            return {};
    // Either sign is enough: WAYLAND_DISPLAY=wayland-0 counts even with no XDG_SESSION_TYPE.
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
                         environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (wayland && !environment.value(QStringLiteral("DISPLAY")).isEmpty()) return QByteArrayLiteral("xcb");
    return {};
}

}  // namespace ws
