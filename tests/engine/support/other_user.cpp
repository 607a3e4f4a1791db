/*
 * Runs a second process that drops to kOtherUser, watches folders with inotify and, at the first
 * matching entry event, swaps a folder for a symbolic link. It also provides an in-process watch
 * that lists anything done to a set of folders. LinkSwapper's constructor forks the child and
 * waits on one pipe until every watch is placed. The child then writes one byte per swap to a
 * second pipe, which WaitForSwap and Finish read. FoldersBelow gathers folders for QuietWatch, and
 * GiveToOtherUser hands a tree to kOtherUser so the child can list and rename in it.
 */
#include "support/other_user.h"

#include <QString>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel::test {
namespace {

// The child's whole life, with nothing but system calls after the fork (the parent may have threads).
struct ChildPlan
{
    // One swap held as plain std::string copies, so the child works on ready-made strings after
    // the fork; watch keeps the descriptor inotify gave, and done marks a step that has already
    // fired.
    struct Step
    {
        std::string watched, folder, moved, target;
        quint32 events;
        int watch = -1;
        bool done = false;
    };
    std::vector<Step> steps;
};

// Runs only in the forked child and never returns. Groups and gid are dropped before uid, because
// once uid is no longer root the other two calls are refused; each failure exits with its own
// status.
[[noreturn]] void RunChild(ChildPlan &plan, int ready, int reports)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)
        ::_exit(90);
    const int inotify = ::inotify_init1(IN_CLOEXEC);
    if (inotify < 0)
        ::_exit(91);
    for (ChildPlan::Step &step : plan.steps) {
        step.watch = ::inotify_add_watch(inotify, step.watched.c_str(), step.events);
        if (step.watch < 0)
            ::_exit(92);
    }
    // This byte is written only after every watch exists, so nothing the parent does once it reads
    // it can slip past them.
    const char go = 1;
    if (::write(ready, &go, 1) != 1)
        ::_exit(93);
    alignas(inotify_event) char buffer[8192];
    // Loops until each step has fired once; a read that fails or returns nothing is simply tried
    // again.
    for (size_t left = plan.steps.size(); left > 0;) {
        const ssize_t got = ::read(inotify, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Each record is a fixed header followed by len bytes of name, so the next record
            // starts after both.
            at += ssize_t(sizeof(inotify_event) + event->len);
            for (ChildPlan::Step &step : plan.steps) {
                // Only what is done to an entry of the folder counts, not to the folder itself (listed).
                if (step.done || step.watch != event->wd || !(event->mask & step.events) || event->len == 0)
                    continue;
                // A step counts as done even when the rename or link then fails; only a full swap
                // writes a byte, so Finish's count can be lower than the number of steps fired.
                step.done = true;
                --left;
                // Moving the folder aside first frees its name, so symlink can put the link in its
                // place; the moved folder takes the '.real' name the constructor built.
                if (::rename(step.folder.c_str(), step.moved.c_str()) == 0 &&
                    ::symlink(step.target.c_str(), step.folder.c_str()) == 0) {
                    const char swapped = 1;
                    if (::write(reports, &swapped, 1) != 1)
                        ::_exit(94);
                }
            }
        }
    }
    ::_exit(0);
}

// Depth first with lstat and lchown, so a link is handed over itself and never followed; entries
// that vanish or cannot be listed are skipped quietly, while a failed lchown is a test failure
// naming the path.
void GiveTree(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return;
    EXPECT_EQ(::lchown(path.c_str(), kOtherUser, kOtherUser), 0) << path;
    if (!S_ISDIR(info.st_mode))
        return;
    if (DIR *dir = ::opendir(path.c_str())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                GiveTree(path + '/' + entry->d_name);
        ::closedir(dir);
    }
}

} // namespace

// If a pipe cannot be made, the object returns with child_ still -1, so started() is false.
LinkSwapper::LinkSwapper(std::vector<Swap> swaps)
{
    ChildPlan plan;
    for (const Swap &swap : swaps)
        plan.steps.push_back(ChildPlan::Step{swap.watched.toStdString(), swap.folder.toStdString(),
                                             QByteArray(swap.folder + ".real").toStdString(),
                                             swap.target.toStdString(), swap.events});
    int ready[2], reports[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(reports, O_CLOEXEC) != 0)
        return;
    // The parent closes its copy of the ready write end, so if the child dies before writing, the
    // read below sees end of file instead of hanging.
    child_ = ::fork();
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(reports[0]);
        RunChild(plan, ready[1], reports[1]);
    }
    ::close(ready[1]);
    ::close(reports[1]);
    reports_ = reports[0];
    char go = 0;
    // A failed fork and a child that exits before its watches are set both end here; Finish then
    // reaps the child and resets child_, so started() is false.
    if (child_ < 0 || ::read(ready[0], &go, 1) != 1) {
        ADD_FAILURE() << "the other user's process did not start";
        Finish();
    }
    ::close(ready[0]);
}

LinkSwapper::~LinkSwapper()
{
    Finish();
}

bool LinkSwapper::WaitForSwap(int timeoutMilliseconds)
{
    // Reads at most one byte per call: the first swap is enough to answer true, and later bytes
    // stay in the pipe for Finish to count.
    if (swapsMade_ > 0)
        return true;
    pollfd ready{reports_, POLLIN, 0};
    if (reports_ >= 0 && ::poll(&ready, 1, timeoutMilliseconds) == 1) {
        char made = 0;
        if (::read(reports_, &made, 1) == 1)
            ++swapsMade_;
    }
    return swapsMade_ > 0;
}

// Killing the child first closes the last write end, so the draining read ends at end of file
// instead of blocking; child_ and reports_ go back to -1, so a later call only returns the same
// count.
int LinkSwapper::Finish()
{
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }
    if (reports_ >= 0) {
        char made[64];
        for (ssize_t got; (got = ::read(reports_, made, sizeof made)) > 0;)
            swapsMade_ += int(got);
        ::close(reports_);
        reports_ = -1;
    }
    return swapsMade_;
}

// Non-blocking, so Touched returns what has queued instead of waiting; IN_DONT_FOLLOW keeps a path
// that is a link from watching its target. A failed watch is recorded as a test failure but still
// stored.
QuietWatch::QuietWatch(const std::vector<QByteArray> &folders)
{
    fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    EXPECT_GE(fd_, 0);
    for (const QByteArray &folder : folders) {
        const int watch = ::inotify_add_watch(fd_, folder.constData(), IN_ALL_EVENTS | IN_DONT_FOLLOW);
        EXPECT_GE(watch, 0) << folder.constData();
        watches_.emplace_back(watch, folder);
    }
}

QuietWatch::~QuietWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Drains the queue until read finds it empty, mapping each watch descriptor back to its folder;
// each line is the folder, a slash, the name (empty for the folder itself) and the mask in
// hexadecimal.
std::vector<QByteArray> QuietWatch::Touched()
{
    std::vector<QByteArray> touched;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_IGNORED | IN_Q_OVERFLOW))
                continue;
            QByteArray folder;
            for (const auto &[watch, path] : watches_)
                if (watch == event->wd)
                    folder = path;
            touched.push_back(folder + '/' + QByteArray(event->len ? event->name : "") +
                              QByteArray(" (event ") + QByteArray::number(event->mask, 16) + ')');
        }
    }
    return touched;
}

// Breadth first: the vector is also the queue, with i walking it while new folders are appended.
// Because lstat is used, links to folders are left out, and a folder that cannot be opened is kept
// but not descended into.
std::vector<QByteArray> FoldersBelow(const QByteArray &root)
{
    std::vector<QByteArray> folders{root};
    for (size_t i = 0; i < folders.size(); ++i) {
        DIR *dir = ::opendir(folders[i].constData());
        if (!dir)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            const QByteArray path = folders[i] + '/' + entry->d_name;
            struct stat info;
            if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
                folders.push_back(path);
        }
        ::closedir(dir);
    }
    return folders;
}

void GiveToOtherUser(const QByteArray &path)
{
    GiveTree(path.toStdString());
}

} // namespace tessel::test
