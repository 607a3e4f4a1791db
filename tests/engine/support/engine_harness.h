#pragma once

#include "engine/folder_engine.h"
#include "log/backup_log.h"
#include "support/file_tree.h"
#include "support/log_texts.h"
#include "support/recording_run_view.h"

#include <QTemporaryDir>

namespace tessel::test {

// One engine with its run counters, a recording view and a backup log in a temporary folder. Messages
// run at every chance, so a test can press Stop at an exact point through view.onPump.
struct EngineHarness
{
    EngineHarness()
        : log(logFolder.path() + QStringLiteral("/BACKUPLOG.TXT"), true)
        , engine(counters, view, log)
    {
        engine.SetMessageInterval(std::chrono::milliseconds(0));
        // The whole suite can be run again with workers listing ahead: its outcomes must not change.
        engine.SetWorkers(qEnvironmentVariableIntValue("TESSEL_TEST_WORKERS"));
    }

    QStringList LogTexts() const { return test::LogTexts(log); }

    QTemporaryDir logFolder;
    engine::truncounters counters;
    RecordingRunView view;
    log::BackupLog log;
    engine::FolderEngine engine;
};

} // namespace tessel::test
