#pragma once

#include <QString>

namespace tessel {
inline namespace common {

inline QString ApplicationTitle()
{
    return QStringLiteral("Quorlan's Tessel Backup");
}

inline QString ApplicationVersion()
{
    return QStringLiteral("1.85");
}

// The desktop entry's name without ".desktop"; the icon files carry the same name.
inline constexpr char kDesktopEntryId[] = "com.quorlansoftware.TesselBackup";

} // namespace common
} // namespace tessel
