/*
 * Tests the launch helpers: splitting parameter text into words, turning errno values into
 * messages, planning how a request is started, and starting a program with or without waiting. It
 * also tests the launcher and chooser ports that can be installed. PlanLaunch is checked directly,
 * with expectations that depend on the machine: whether xdg-open or pkexec exists and whether the
 * test runs as root. ShellOpen and RunAndWait run small shell scripts written into a temporary
 * folder, which report back through files. The port tests install test implementations and clear
 * them with nullptr, so later tests do not reach them.
 */
#include "common/choosers.h"
#include "common/shell.h"
#include "common/shell_words.h"
#include "common/system_launcher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "support/recording_launcher.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace tessel {
namespace {

// What a start through the installed launcher answers: the reason it failed, empty when it started. A
// start that failed says so both ways.
QString OpenError(const LaunchRequest &request)
{
    QString error;
    const bool started = ShellOpen(request, &error);
    // This ties the two signals together: a true return with error text, or a false return with
    // none, fails the test.
    EXPECT_EQ(started, error.isEmpty()) << error.toStdString();
    return error;
}

QString WaitError(const LaunchRequest &request)
{
    // This is the same check as OpenError, applied to RunAndWait, which returns only once the
    // started program has ended.
    QString error;
    const bool started = RunAndWait(request, &error);
    EXPECT_EQ(started, error.isEmpty()) << error.toStdString();
    return error;
}

TEST(SplitParameters, SplitsLikeAShell)
{
    struct Case
    {
        const char *text;
        QStringList words;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b  c", {"a", "b", "c"}},
        {"\"/backups/Reg 2024\" sysreg", {"/backups/Reg 2024", "sysreg"}},
        {"'it''s' x", {"its", "x"}},
        {"'a \"b\" c'", {"a \"b\" c"}},
        {"\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
        {"one\\ word", {"one word"}},
        {"\"\" ''", {"", ""}},
        {"pre\"mid dle\"post", {"premid dlepost"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"tab\tand\nline", {"tab", "and", "line"}},
        {"trailing\\", {"trailing\\"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitParameters(QString::fromUtf8(c.text)), c.words);
    }
}

TEST(LaunchErrorText, NamesTheCommonFailures)
{
    struct Case
    {
        int errorNumber;
        const char *text;
    };
    // EACCES and EPERM share one text. EIO has no text of its own, so that row depends on the
    // system's wording for that number.
    const Case cases[] = {
        {ENOENT, "File not found"},  {ENOTDIR, "Path not found"},   {EACCES, "Access denied"},
        {EPERM, "Access denied"},    {ENOMEM, "Not enough memory"}, {ETXTBSY, "Sharing violation"},
        {EIO, "Input/output error"}, // anything else: the system's own text
    };
    for (const Case &c : cases)
        EXPECT_EQ(LaunchErrorText(c.errorNumber), QString::fromUtf8(c.text));
}

class LauncherTest : public ::testing::Test
{
protected:
    QString Path(const QString &relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    QString WriteFile(const QString &relative, const QByteArray &bytes, bool executable) const
    {
        // EXPECT is used rather than ASSERT because an ASSERT cannot be used in a helper that
        // returns a value.
        QFile file(Path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // Only the owner gets permissions, and execute is added only on request, so plans can tell
        // a runnable script from a document.
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            permissions |= QFileDevice::ExeOwner;
        file.setPermissions(permissions);
        return file.fileName();
    }

    // What a document, folder or link turns into, depending on whether this machine has an opener.
    static void ExpectOpener(const LaunchPlan &plan, const QString &target)
    {
        // Without xdg-open on PATH, only the error text is checked, because no program can be
        // named.
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) {
            EXPECT_EQ(plan.errorText,
                      QStringLiteral("No application associated with the given filename extension"));
            return;
        }
        EXPECT_EQ(plan.errorText, QString());
        EXPECT_EQ(plan.program, QStringLiteral("xdg-open"));
        EXPECT_EQ(plan.arguments, QStringList{target});
    }

    QTemporaryDir dir_;
};

TEST_F(LauncherTest, FailuresBeforeStarting)
{
    WriteFile(QStringLiteral("plain.txt"), "text", false);
    WriteFile(QStringLiteral("noexec.sh"), "#!/bin/sh\n", false);
    struct Case
    {
        LaunchRequest request;
        const char *error;
    };
    // Request fields in order are file, parameters, working folder and, in later tests, an
    // elevation flag. "Path not found" means a folder on the way is missing or is a file. "File
    // not found" covers a missing last name, an unknown bare name and an empty file. A script
    // without the execute bit is refused, and a missing working folder fails even for an existing
    // document.
    const Case cases[] = {
        {{Path(QStringLiteral("missing.exe"))}, "File not found"},
        {{Path(QStringLiteral("nofolder/missing.exe"))}, "Path not found"},
        {{Path(QStringLiteral("plain.txt/inside"))}, "Path not found"},
        {{QStringLiteral("definitely-no-such-program-here")}, "File not found"},
        {{QString()}, "File not found"},
        {{Path(QStringLiteral("noexec.sh"))}, "Access denied"},
        {{Path(QStringLiteral("plain.txt")), {}, Path(QStringLiteral("no-such-folder"))}, "Path not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.file.toStdString());
        const LaunchPlan plan = PlanLaunch(c.request);
        EXPECT_EQ(plan.errorText, QString::fromUtf8(c.error));
        // A failed plan names no program, so nothing can be started from it.
        EXPECT_TRUE(plan.program.isEmpty());
    }
}

TEST_F(LauncherTest, ProgramsStartDirectlyWithSplitParameters)
{
    const QString script = WriteFile(QStringLiteral("tool.sh"), "#!/bin/sh\n", true);
    const LaunchPlan plan = PlanLaunch({script, QStringLiteral("\"/backups/Reg 1\" -q"), dir_.path()});
    EXPECT_EQ(plan.errorText, QString());
    EXPECT_EQ(plan.program, script);
    // The quoted first parameter stays one argument, and the working folder is passed through
    // unchanged.
    EXPECT_EQ(plan.arguments, (QStringList{QStringLiteral("/backups/Reg 1"), QStringLiteral("-q")}));
    EXPECT_EQ(plan.workingFolder, dir_.path());

    // A name with a folder in it is taken from the working folder; a bare name only from PATH.
    EXPECT_EQ(PlanLaunch({QStringLiteral("./tool.sh"), {}, dir_.path()}).program,
              dir_.path() + QStringLiteral("/./tool.sh"));
    EXPECT_EQ(PlanLaunch({QStringLiteral("sh")}).program,
              QStandardPaths::findExecutable(QStringLiteral("sh")));
}

// A program of the same name in the folder the program was started from (or in the working folder) is
// never started instead of the one on PATH, nor in place of a program that is not there.
TEST_F(LauncherTest, ABareNameIsAProgramOnPathNeverAFileInTheCurrentFolder)
{
    const QString impostor = WriteFile(QStringLiteral("sh"), "#!/bin/sh\n", true);
    WriteFile(QStringLiteral("gravelpack"), "#!/bin/sh\n", true);
    const QString previous = QDir::currentPath();
    // The current folder is switched so that a lookup searching it would find the impostor. It is
    // restored before any EXPECT, so a failure cannot leave the process in the temporary folder.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const LaunchPlan sh = PlanLaunch({QStringLiteral("sh")});
    const LaunchPlan shHere = PlanLaunch({QStringLiteral("sh"), {}, dir_.path()});
    const LaunchPlan missing = PlanLaunch({QStringLiteral("gravelpack")});
    QDir::setCurrent(previous);

    EXPECT_EQ(sh.program, QStandardPaths::findExecutable(QStringLiteral("sh")));
    EXPECT_NE(sh.program, impostor);
    EXPECT_EQ(shHere.program, sh.program);
    // The missing-program check runs only when no program of that name is on this machine's PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("gravelpack")).isEmpty()) {
        EXPECT_EQ(missing.errorText, QStringLiteral("File not found"));
        EXPECT_TRUE(missing.program.isEmpty());
    }
}

TEST_F(LauncherTest, ElevationRunsDirectlyOnlyForRoot)
{
    const QString script = WriteFile(QStringLiteral("tool.sh"), "#!/bin/sh\n", true);
    const LaunchPlan plan = PlanLaunch({script, QStringLiteral("a b"), {}, true});
    // As root, the script runs directly. Without pkexec, the plan only has to fail. Otherwise
    // pkexec is the program, taking the script path and then the split parameters as its
    // arguments.
    if (::geteuid() == 0) {
        EXPECT_EQ(plan.program, script);
        EXPECT_EQ(plan.arguments, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_FALSE(plan.throughElevation);
    } else if (QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty()) {
        EXPECT_FALSE(plan.errorText.isEmpty());
    } else {
        EXPECT_TRUE(plan.program.endsWith(QStringLiteral("/pkexec")));
        EXPECT_EQ(plan.arguments, (QStringList{script, QStringLiteral("a"), QStringLiteral("b")}));
        EXPECT_TRUE(plan.throughElevation);
    }
}

TEST_F(LauncherTest, DocumentsFoldersAndLinksGoToTheOpener)
{
    const QString document = WriteFile(QStringLiteral("notes.txt"), "text", false);
    // The executable bit alone does not make a program: shared drives set it on everything.
    const QString markedDocument = WriteFile(QStringLiteral("marked.txt"), "text", true);
    ExpectOpener(PlanLaunch({document}), document);
    ExpectOpener(PlanLaunch({markedDocument, QStringLiteral("ignored")}), markedDocument);
    ExpectOpener(PlanLaunch({QStringLiteral("./notes.txt"), {}, dir_.path()}),
                 dir_.path() + QStringLiteral("/./notes.txt"));
    ExpectOpener(PlanLaunch({dir_.path()}), dir_.path());
    ExpectOpener(PlanLaunch({QStringLiteral("https://example.org/a?b=c")}),
                 QStringLiteral("https://example.org/a?b=c"));
    ExpectOpener(PlanLaunch({QStringLiteral("mailto:someone@example.org?subject=Hi")}),
                 QStringLiteral("mailto:someone@example.org?subject=Hi"));
    ExpectOpener(PlanLaunch({QStringLiteral("www.example.org")}), QStringLiteral("http://www.example.org"));
}

TEST_F(LauncherTest, ShellOpenReportsFailureAndStartsWithoutWaiting)
{
    EXPECT_EQ(OpenError({Path(QStringLiteral("missing.doc"))}), QStringLiteral("File not found"));
    EXPECT_EQ(OpenError({Path(QStringLiteral("gone/missing.doc"))}), QStringLiteral("Path not found"));
    // With no error pointer, the failure shows only in the return value.
    EXPECT_FALSE(ShellOpen({Path(QStringLiteral("missing.doc"))}));

    const QString marker = Path(QStringLiteral("started"));
    // The script renames its output into place, so the file appears only once it is complete.
    const QString script = WriteFile(QStringLiteral("touch.sh"),
                                     "#!/bin/sh\necho \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"\n", true);
    // The parameters split into "two words" and the marker path. ShellOpen returns before the
    // script runs to its end, so the test polls for up to 30 seconds, checking every 5 ms.
    EXPECT_EQ(OpenError({script, QStringLiteral("'two words' ") + marker}), QString());
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(5);
    QFile written(marker);
    // If the deadline passed without the marker appearing, the open fails here and the test stops.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("two words\n"));
}

TEST_F(LauncherTest, RunAndWaitKeepsTheEventLoopRunning)
{
    // The program waits for a file that only a timer of this process creates, so RunAndWait returns
    // only if events run while it waits. The program gives up after a while rather than hang.
    const QString go = Path(QStringLiteral("go"));
    const QString result = Path(QStringLiteral("result"));
    // The script polls every 10 ms, at most 3000 times, about 30 seconds, then writes gave-up and
    // exits with status 1.
    const QString script =
        WriteFile(QStringLiteral("wait.sh"),
                  "#!/bin/sh\n"
                  "i=0\n"
                  "while [ ! -e \"$1\" ]; do\n"
                  "  i=$((i+1)); if [ $i -gt 3000 ]; then echo gave-up > \"$2\"; exit 1; fi\n"
                  "  sleep 0.01\n"
                  "done\n"
                  "pwd > \"$2\"\n",
                  true);
    // A zero-delay single shot fires only when the event loop runs, and this test runs none of its
    // own. The go file therefore appears only if RunAndWait processes events while it waits.
    QTimer::singleShot(0, [&go] {
        QFile file(go);
        file.open(QIODevice::WriteOnly);
    });
    const QString working = Path(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(working));
    EXPECT_EQ(WaitError({script, go + QLatin1Char(' ') + result, working}), QString());
    QFile written(result);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "RunAndWait returned before the program ended";
    // The script's pwd output must equal the encoded working folder, showing the program ran
    // there; trimmed drops pwd's newline.
    EXPECT_EQ(written.readAll().trimmed(), QFile::encodeName(working));
}

TEST_F(LauncherTest, RunAndWaitReportsAStartThatFailed)
{
    EXPECT_EQ(WaitError({Path(QStringLiteral("missing"))}), QStringLiteral("File not found"));
}

TEST(LauncherPort, SeesTheCallersArgumentsAndVerb)
{
    test::RecordingLauncher recorder;
    // A non-empty error makes the recorded open fail with that text, and clearing it lets the next
    // call succeed.
    recorder.error = QStringLiteral("open failed");
    EXPECT_EQ(OpenError({QStringLiteral("gravelpack"), QStringLiteral("a -b"), QStringLiteral("/w")}),
              QStringLiteral("open failed"));
    recorder.error.clear();
    EXPECT_EQ(WaitError({QStringLiteral("/opt/ERUNT/ERUNT.EXE"), QStringLiteral("\"/b\" "),
                         QStringLiteral("/x"), true}),
              QString());
    // The port is cleared before the checks so that later tests no longer reach this recorder.
    InstallLauncherPort(nullptr);

    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_EQ(recorder.opened[0].file, QStringLiteral("gravelpack"));
    EXPECT_EQ(recorder.opened[0].parameters, QStringLiteral("a -b"));
    EXPECT_EQ(recorder.opened[0].workingFolder, QStringLiteral("/w"));
    // The request made with the fourth field set reports "runas", and the other reports "open".
    // Parameters are recorded unsplit, trailing space included.
    EXPECT_EQ(recorder.opened[0].Verb(), QStringLiteral("open"));
    ASSERT_EQ(recorder.waited.size(), 1u);
    EXPECT_EQ(recorder.waited[0].file, QStringLiteral("/opt/ERUNT/ERUNT.EXE"));
    EXPECT_EQ(recorder.waited[0].parameters, QStringLiteral("\"/b\" "));
    EXPECT_EQ(recorder.waited[0].workingFolder, QStringLiteral("/x"));
    EXPECT_EQ(recorder.waited[0].Verb(), QStringLiteral("runas"));
}

// Appends every argument to asked in call order, turns the flag into "new" or "no-new", and
// returns fixed paths.
class FixedChoosers final : public ChooserPort
{
public:
    QString BrowseForFolder(const QString &title, const QString &initialFolder, bool allowNewFolder) override
    {
        asked << title << initialFolder
              << (allowNewFolder ? QStringLiteral("new") : QStringLiteral("no-new"));
        return QStringLiteral("/chosen");
    }
    QString ChooseFileToOpen(const QString &title, const QString &filter,
                             const QString &initialFolder) override
    {
        asked << title << filter << initialFolder;
        return QStringLiteral("/chosen.ini");
    }
    QStringList asked;
};

TEST(Choosers, AnswerEmptyUntilInstalled)
{
    ASSERT_EQ(InstalledChooserPort(), nullptr);
    // With no port installed, both choosers return an empty string and record nothing.
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Pick"), QString(), false), QString());
    EXPECT_EQ(ChooseFileToOpen(QStringLiteral("Open"), QStringLiteral("All files|*.*")), QString());

    FixedChoosers choosers;
    InstallChooserPort(&choosers);
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Pick"), QStringLiteral("/start"), true),
              QStringLiteral("/chosen"));
    EXPECT_EQ(ChooseFileToOpen(QStringLiteral("Open"), QStringLiteral("All files|*.*"), QStringLiteral("/d")),
              QStringLiteral("/chosen.ini"));
    // The port is uninstalled before the check so it does not keep pointing at choosers that are
    // destroyed when this scope ends.
    InstallChooserPort(nullptr);
    // Only the two calls made after installing appear, because the earlier calls reached no port.
    EXPECT_EQ(choosers.asked, (QStringList{"Pick", "/start", "new", "Open", "All files|*.*", "/d"}));
}

} // namespace
} // namespace tessel
