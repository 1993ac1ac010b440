// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFileDevice>
#include <QString>

namespace ws {

// Makes folder and every missing folder above it, each with permissions whatever the process's
// umask says (QDir::mkpath follows the umask, so under umask 000 it leaves folders anyone may
// write into). Folders that exist are left as they are. Whether folder exists afterwards.
bool MakeFolderPath(const QString& folder, QFileDevice::Permissions permissions);

// The usual permissions of a folder of the user's: the owner writes, everyone may look.
inline constexpr QFileDevice::Permissions kSharedFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
// A folder of the user's alone.
inline constexpr QFileDevice::Permissions kPrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

}  // namespace ws
