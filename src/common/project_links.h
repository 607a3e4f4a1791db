#pragma once

#include <QString>

// Where the program's own pages and address are: the about box's links and the help file. The pages
// are shipped beside the program and opened with the desktop's browser.
namespace tessel {
inline namespace common {

// "Quortessel_help.html", the user manual.
QString HelpFileBaseName();
// The manual beside the program.
QString HelpFilePath();
// The manual, as the about box's software page.
QString SoftwarePageURL();
// The manual's section on how the program keeps data safe, as the about box's philosophy page.
QString PhilosophyPageURL();
QString ContactEmailAddress();

} // namespace common
} // namespace tessel
