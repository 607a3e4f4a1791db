#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

// The run history: one record per run, from the window or unattended, in a file beside the backup
// log. Where the log is for people to read, the history is for the program: the window reads it to
// tell what happened while it was closed and to show each group's last run.
//
// Format (JSON Lines): one JSON object per line, ended by a line feed, for example
//   {"start":"2026-12-12T02:30:00.000+01:00","end":"...","startedBy":"timer","kind":"group",
//    "groups":["Documents"],"item":"","copied":12,"skipped":3,"failed":1,"foldersFailed":0,
//    "filesDeleted":0,"foldersDeleted":0,"bytesCopied":4096,"stopped":false,"lowDisk":false,
//    "exitStatus":1,"failures":["File: /home/ann/a.txt\r    - [Permission denied]"]}
// A line that is not such an object (damaged, cut short, from a later version) is passed over.
namespace tessel::log {

// Who asked for the run.
enum class RunStarter { window, commandline, timer };

QString RunStarterText(RunStarter starter);

struct RunRecord
{
    QDateTime start;
    QDateTime end;
    RunStarter startedby = RunStarter::window;
    // "selected" (the Backup button), "group" or "item".
    QString kind;
    // The groups the run covered: the checked ones, or the one group; for an item run its group when
    // known.
    QStringList groups;
    QString item; // the item's title, for item runs
    quint64 copied = 0;
    quint64 skipped = 0;
    quint64 failed = 0;        // files
    quint64 foldersfailed = 0; // folders
    quint64 filesdeleted = 0;
    quint64 foldersdeleted = 0;
    quint64 bytescopied = 0;
    bool stopped = false;
    bool lowdisk = false;
    // What the program's exit status says about this run: 0 when nothing failed and it ran to its end.
    int exitstatus = 0;
    // The first few failures, as the report window lists them.
    QStringList failures;

    bool HadTrouble() const { return failed > 0 || foldersfailed > 0 || stopped; }
    // Ran to its end with nothing failed.
    bool Complete() const { return !HadTrouble(); }
    bool Unattended() const { return startedby != RunStarter::window; }
};

// How many failures a record keeps, and how long each may be.
inline constexpr int kRecordedFailures = 5;
inline constexpr int kRecordedFailureLength = 1000;

// The record as one line of the file, line feed included.
QByteArray RunRecordLine(const RunRecord &record);
// A line (with or without its line feed) back into a record; nothing when it is not one.
std::optional<RunRecord> ParseRunRecord(const QByteArray &line);

// The history file's name, and its place beside the backup log.
QString RunHistoryFileName();
QString RunHistoryFileBeside(const QString &logfilename);

// Past either limit the oldest records are dropped, down to three quarters of both, so that the file is
// not rewritten on every run.
struct RunHistoryLimits
{
    qint64 maxbytes = qint64(1024) * 1024;
    int maxrecords = 10000;
};

// Appends and reads the history. Two programs may append at once (a timer's run while the window's
// run ends): every record goes out in one write on a descriptor opened with O_APPEND, so lines never
// interleave, and trimming holds an exclusive lock, replaces the file by renaming a trimmed copy over
// it, and makes an appender that opened the old file write again into the new one.
class RunHistory
{
public:
    explicit RunHistory(QString fileName, RunHistoryLimits limits = {});

    const QString &fileName() const { return fileName_; }

    // False when the record could not be written (no folder, a full disk); the run is unaffected.
    bool Append(const RunRecord &record) const;
    // Every readable record, oldest first.
    std::vector<RunRecord> Records() const;

private:
    void TrimIfOver() const;

    QString fileName_;
    RunHistoryLimits limits_;
};

} // namespace tessel::log
