#pragma once

#include "help/viewer/help_link_opener.h"

#include <QStringList>

namespace tessel::test {

// Installs itself as the help viewer's opener for its lifetime: records what would be handed to the
// desktop instead of handing it over.
class RecordingHelpOpener final : public help::HelpOpenerPort
{
public:
    RecordingHelpOpener()
        : previous_(help::InstalledHelpOpenerPort())
    {
        help::InstallHelpOpenerPort(this);
    }
    ~RecordingHelpOpener() override { help::InstallHelpOpenerPort(previous_); }
    RecordingHelpOpener(const RecordingHelpOpener &) = delete;
    RecordingHelpOpener &operator=(const RecordingHelpOpener &) = delete;

    void Open(const QString &target) override { opened << target; }

    QStringList opened;

private:
    help::HelpOpenerPort *previous_;
};

} // namespace tessel::test
