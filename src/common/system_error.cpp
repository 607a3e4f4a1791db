#include "common/system_error.h"

#include <cstring>

namespace tessel {
inline namespace common {

QString SystemErrorText(int errorNumber)
{
    // strerror_r comes in two flavours; strerror is safe here because every caller runs on the
    // user-interface thread.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString FileErrorText(const QString &fileName, int errorNumber)
{
    return fileName + QStringLiteral(": ") + SystemErrorText(errorNumber);
}

} // namespace common
} // namespace tessel
