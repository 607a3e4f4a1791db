#pragma once

#include "common/choosers.h"

#include <QString>

#include <deque>
#include <vector>

namespace tessel::test {

// Installs itself as the chooser port for its lifetime: records every request and answers from a
// queue (nothing chosen once the queue is empty).
class ScriptedChoosers final : public ChooserPort
{
public:
    struct Request
    {
        QString title;
        QString filterOrNewFolder; // the filter, or "new folder" / "" for folder choosers
        QString initialFolder;
    };

    ScriptedChoosers()
        : previous_(InstalledChooserPort())
    {
        InstallChooserPort(this);
    }
    ~ScriptedChoosers() override { InstallChooserPort(previous_); }
    ScriptedChoosers(const ScriptedChoosers &) = delete;
    ScriptedChoosers &operator=(const ScriptedChoosers &) = delete;

    void AnswerNext(const QString &chosen) { answers_.push_back(chosen); }

    QString BrowseForFolder(const QString &title, const QString &initialFolder, bool allowNewFolder) override
    {
        requests.push_back({title, allowNewFolder ? QStringLiteral("new folder") : QString(), initialFolder});
        return Next();
    }
    QString ChooseFileToOpen(const QString &title, const QString &filter,
                             const QString &initialFolder) override
    {
        requests.push_back({title, filter, initialFolder});
        return Next();
    }

    std::vector<Request> requests;

private:
    QString Next()
    {
        if (answers_.empty())
            return QString();
        const QString answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

    ChooserPort *previous_;
    std::deque<QString> answers_;
};

} // namespace tessel::test
