#include "common/system_launcher.h"

#include "common/paths.h"
#include "common/shell_words.h"
#include "common/system_error.h"
#include "platform/file_reading.h"
#include "platform/file_status.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace tessel {
inline namespace common {
namespace {

const QString kOpener = QStringLiteral("xdg-open");
const QString kElevator = QStringLiteral("pkexec");

// pkexec's own exit codes when it did not run the program.
constexpr int kElevationDismissed = 126;
constexpr int kElevationRefused = 127;

QString FileNotFoundText()
{
    return QStringLiteral("File not found");
}

QString PathNotFoundText()
{
    return QStringLiteral("Path not found");
}

QString AccessDeniedText()
{
    return QStringLiteral("Access denied");
}

bool LooksLikeLink(const QString &file)
{
    // Two letters at least before the colon, so a drive-style name such as "C:x" is no link.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(file).hasMatch();
}

// A file the kernel can start: a binary or a script with an interpreter line. Other files, even
// with the executable bit (common on shared and removable drives), are documents.
bool HasProgramHeader(const QString &path, bool &readable)
{
    QByteArray header;
    readable = platform::ReadFileStart(path, 4, header) == 0;
    if (header.startsWith("#!"))
        return true;
    return header == QByteArray("\177ELF");
}

LaunchPlan OpenerPlan(LaunchPlan plan, const QString &target)
{
    if (QStandardPaths::findExecutable(kOpener).isEmpty()) {
        plan.errorText = QStringLiteral("No application associated with the given filename extension");
        return plan;
    }
    plan.program = kOpener;
    plan.arguments = {target};
    return plan;
}

LaunchPlan ProgramPlan(LaunchPlan plan, const QString &program, const LaunchRequest &request)
{
    const QStringList arguments = SplitParameters(request.parameters);
    if (!request.elevate || ::geteuid() == 0) {
        plan.program = program;
        plan.arguments = arguments;
        return plan;
    }
    const QString elevator = QStandardPaths::findExecutable(kElevator);
    if (elevator.isEmpty()) {
        plan.errorText = QStringLiteral("Cannot ask for administrator rights: pkexec is not installed");
        return plan;
    }
    plan.program = elevator;
    plan.arguments = QStringList{program} + arguments;
    plan.throughElevation = true;
    return plan;
}

// The file a request names. A name with a folder in it is taken from the working folder (or the
// current one); a bare name is a program on PATH and nothing else, never a file that happens to lie in
// the folder the program was started from. Empty when a bare name is not on PATH.
QString ResolveFile(const LaunchRequest &request)
{
    const QString &file = request.file;
    if (QDir::isAbsolutePath(file))
        return file;
    if (file.contains(QLatin1Char('/')))
        return JoinPath(request.workingFolder.isEmpty() ? QDir::currentPath() : request.workingFolder, file);
    return QStandardPaths::findExecutable(file);
}

void PrepareProcess(QProcess &process, const LaunchPlan &plan)
{
    process.setProgram(plan.program);
    process.setArguments(plan.arguments);
    if (!plan.workingFolder.isEmpty())
        process.setWorkingDirectory(plan.workingFolder);
}

} // namespace

QString LaunchErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
        return FileNotFoundText();
    case ENOTDIR:
        return PathNotFoundText();
    case EACCES:
    case EPERM:
        return AccessDeniedText();
    case ENOMEM:
        return QStringLiteral("Not enough memory");
    case ETXTBSY:
        return QStringLiteral("Sharing violation");
    default:
        return SystemErrorText(errorNumber);
    }
}

LaunchPlan PlanLaunch(const LaunchRequest &request)
{
    LaunchPlan plan;
    plan.workingFolder = request.workingFolder;
    if (!request.workingFolder.isEmpty() && !FolderExists(request.workingFolder)) {
        plan.errorText = PathNotFoundText();
        return plan;
    }
    if (request.file.isEmpty()) {
        plan.errorText = FileNotFoundText();
        return plan;
    }

    const QString path = ResolveFile(request);
    int statError = ENOENT;
    const std::optional<platform::FileStatus> status =
        path.isEmpty() ? std::nullopt : platform::StatFollowing(path, &statError);
    if (!status) {
        // Links open in the user's browser or mail program; a real file of such a name wins.
        if (LooksLikeLink(request.file))
            return OpenerPlan(plan, request.file);
        if (request.file.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            return OpenerPlan(plan, QStringLiteral("http://") + request.file);
        if (statError == ENOENT && !path.isEmpty() && !FolderExists(ParentFolder(path)))
            plan.errorText = PathNotFoundText();
        else
            plan.errorText = LaunchErrorText(statError);
        return plan;
    }

    if (status->kind == platform::EntryKind::File) {
        bool readable = false;
        const bool programHeader = HasProgramHeader(path, readable);
        const bool executable = platform::MayExecute(path);
        if (programHeader || (!readable && executable)) {
            if (!executable) {
                plan.errorText = AccessDeniedText();
                return plan;
            }
            return ProgramPlan(plan, path, request);
        }
    }
    return OpenerPlan(plan, path);
}

bool SystemLauncher::ShellOpen(const LaunchRequest &request, QString *errorText)
{
    const LaunchPlan plan = PlanLaunch(request);
    if (!plan.errorText.isEmpty())
        return FailWith(errorText, plan.errorText);
    QProcess process;
    PrepareProcess(process, plan);
    if (!process.startDetached())
        return FailWith(errorText, process.errorString());
    return true;
}

bool SystemLauncher::RunAndWait(const LaunchRequest &request, QString *errorText)
{
    const LaunchPlan plan = PlanLaunch(request);
    if (!plan.errorText.isEmpty())
        return FailWith(errorText, plan.errorText);
    QProcess process;
    PrepareProcess(process, plan);
    // The program talks to the terminal we were started from, if any; nothing waits on a full pipe.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start();
    if (!process.waitForStarted(-1))
        return FailWith(errorText, process.errorString());
    process.closeWriteChannel();
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // The loop also ends when the application quits; the program is let finish, never killed midway.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    if (plan.throughElevation && process.exitStatus() == QProcess::NormalExit) {
        if (process.exitCode() == kElevationDismissed)
            return FailWith(errorText, QStringLiteral("The operation was canceled by the user."));
        if (process.exitCode() == kElevationRefused)
            return FailWith(errorText, AccessDeniedText());
    }
    return true;
}

} // namespace common
} // namespace tessel
