#pragma once

#include <QString>

namespace tessel {
inline namespace common {

// The system's own text for an errno value, as the user's locale words it.
QString SystemErrorText(int errorNumber);

// "fileName: reason" for the system error: the text a failing function above the platform layer hands
// back in its *errorText.
QString FileErrorText(const QString &fileName, int errorNumber);

// How a function that can fail says so: reason into *errorText when the caller asked for it, and false.
inline bool FailWith(QString *errorText, const QString &reason)
{
    if (errorText)
        *errorText = reason;
    return false;
}

} // namespace common
} // namespace tessel
