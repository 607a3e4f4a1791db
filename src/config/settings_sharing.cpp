#include "config/settings_sharing.h"

namespace tessel {
inline namespace config {
namespace {

// Another program holds the lock only while it writes a small file; far longer means it is stopped or
// hung, and the program's end must not wait for it for ever.
constexpr int kLockWaitMilliseconds = 10000;

} // namespace

QString SettingsLockFileName(const QString &datafilename)
{
    return datafilename + QStringLiteral(".lock");
}

SettingsLock::SettingsLock(const QString &datafilename)
    : lock_(SettingsLockFileName(datafilename), kLockWaitMilliseconds)
{}

} // namespace config
} // namespace tessel
