#pragma once

#include <QString>

namespace tessel::inline common {

// The system's own text for an errno value, as the user's locale words it.
QString SystemErrorText(int errorNumber);

// "fileName: reason" for the system error: the text a failing function above the platform layer hands
// back in its *errorText.
QString FileErrorText(const QString &fileName, int errorNumber);

} // namespace tessel::inline common
