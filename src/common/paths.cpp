/*
 * Builds and splits "/"-separated paths and answers questions about entries through the platform
 * status and listing calls, turning every failure into false, -1, an empty string or an invalid
 * date. Status lookups follow links first and fall back to the link itself. A size request for a
 * missing name may fall back to a wildcard search of its folder through FirstMatch, PatternMatches
 * and WildcardMatches. UniqueFileName probes numbered names until one is free, and the reading
 * pair turns a platform read result into bytes or a message.
 */
#include "common/paths.h"

#include "common/system_error.h"
#include "platform/directory_listing.h"
#include "platform/file_reading.h"
#include "platform/file_status.h"

#include <vector>

namespace tessel {
inline namespace common {
namespace {

const QChar kSeparator = QLatin1Char('/');

// What the path leads to; a dangling link still names something, and then the link itself is told.
std::optional<platform::FileStatus> StatusOfPath(const QString &path)
{
    if (std::optional<platform::FileStatus> status = platform::StatFollowing(path))
        return status;
    return platform::StatNoFollow(path);
}

bool HasWildcard(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// "*" matches any run, "?" one character; letters are compared without regard to case.
bool WildcardMatches(QStringView pattern, QStringView name)
{
    // Matching with one backtrack point: starPattern is the last "*" seen and starName the name
    // position it began at; on a mismatch the star takes one more character and matching resumes
    // after it. Example: "a*c" against "abc": "a" matches, the star is recorded at name position
    // 1, "c" fails on "b", so the star takes "b" and "c" then matches "c".
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') ||
                    QStringView(pattern).mid(p, 1).compare(name.mid(n, 1), Qt::CaseInsensitive) == 0)) {
            ++p;
            ++n;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest of the name, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

// "*.*" means every name, as users expect from their patterns.
bool PatternMatches(const QString &pattern, const QString &name)
{
    if (pattern == QLatin1String("*.*"))
        return true;
    return WildcardMatches(pattern, name);
}

std::optional<QString> FirstMatch(const QString &pattern)
{
    // The folder is re-joined with its "/" so it prefixes the returned path; a bare pattern gives
    // an empty folder, listed as ".", and matches come back as bare names.
    const QString folder = AddBackslash(ParentFolder(pattern));
    const QString namePattern = LastName(pattern);
    std::vector<platform::DirectoryEntry> entries;
    // A folder that fails part way still offers the names read before the failure.
    platform::ListDirectory(folder.isEmpty() ? QStringLiteral(".") : folder, platform::ListDetail::KindOnly,
                            entries);
    // The first matching entry in the order the listing returns them is the one whose size counts.
    for (const platform::DirectoryEntry &entry : entries) {
        if (PatternMatches(namePattern, entry.name))
            return folder + entry.name;
    }
    return std::nullopt;
}

} // namespace

QString AddBackslash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(kSeparator))
        return path;
    return path + kSeparator;
}

QString StripBackslash(const QString &path)
{
    if (path.endsWith(kSeparator))
        return path.chopped(1);
    return path;
}

QString JoinPath(const QString &folder, const QString &name)
{
    return AddBackslash(folder) + name;
}

QString ParentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(kSeparator);
    if (slash < 0)
        return QString();
    return slash == 0 ? QString(kSeparator) : path.left(slash);
}

QString LastName(const QString &path)
{
    // With no "/", lastIndexOf gives -1 and mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

bool FolderExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // The root keeps its "/": stripping it would leave no path at all.
    const QString folder = path == QLatin1String("/") ? path : StripBackslash(path);
    if (folder.isEmpty())
        return false;
    const std::optional<platform::FileStatus> status = platform::StatFollowing(folder);
    return status && status->kind == platform::EntryKind::Folder;
}

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const std::optional<platform::FileStatus> status = platform::StatFollowing(path);
    // The followed status is used, so a dangling link counts as absent here while EntryExists
    // still sees it.
    return status && status->kind != platform::EntryKind::Folder;
}

bool EntryExists(const QString &path)
{
    return platform::StatNoFollow(path).has_value();
}

qint64 FileSizeOf(const QString &fileNameOrPattern)
{
    if (fileNameOrPattern.isEmpty())
        return -1;
    // StatusOfPath comes first, so an existing name, even one holding "*", is sized directly, and
    // a dangling link reports the link's own size.
    if (const std::optional<platform::FileStatus> status = StatusOfPath(fileNameOrPattern))
        return qint64(status->size);
    // Linux names may hold "*" and "?" themselves, so a pattern is only tried when no such name exists.
    if (!HasWildcard(LastName(fileNameOrPattern)))
        return -1;
    const std::optional<QString> match = FirstMatch(fileNameOrPattern);
    const std::optional<platform::FileStatus> status = match ? StatusOfPath(*match) : std::nullopt;
    return status ? qint64(status->size) : -1;
}

QDateTime FileDateOf(const QString &fileName)
{
    const std::optional<platform::FileStatus> status =
        fileName.isEmpty() ? std::nullopt : StatusOfPath(fileName);
    if (!status)
        return {};
    // Nanoseconds are cut to whole milliseconds: 5 s and 1,999,999 ns give 5001 ms.
    const qint64 msecs = qint64(status->mtime.tv_sec) * 1000 + status->mtime.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}

QString UniqueFileName(const QString &fileName, const QString &infix, int digits, bool beforeExtension)
{
    // A dot counts only when it lies in the last path part: for "/a.b/log" the dot is before
    // nameStart, so the number goes after the whole name.
    const qsizetype nameStart = fileName.lastIndexOf(kSeparator) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool splitAtDot = beforeExtension && dot >= nameStart;
    const QString head = splitAtDot ? fileName.left(dot) : fileName;
    const QString extension = splitAtDot ? fileName.mid(dot) : QString();
    for (qint64 counter = 0;; ++counter) {
        QString candidate = head + infix + QLatin1Char('_') +
                            QStringLiteral("%1").arg(counter, qMax(0, digits), 10, QLatin1Char('0')) +
                            extension;
        // Any entry of that name, a folder or a dangling link too, would make the name unusable.
        if (!EntryExists(candidate))
            return candidate;
    }
}

std::optional<QByteArray> ReadFileToString(const QString &fileName, QString *errorText)
{
    QByteArray bytes;
    const platform::WholeFileRead read = platform::ReadRegularFile(fileName, bytes);
    if (read.failure == platform::WholeFileRead::Failure::None)
        return bytes;
    if (errorText)
        *errorText = ReadFailureText(fileName, read);
    return std::nullopt;
}

QString ReadFailureText(const QString &fileName, const platform::WholeFileRead &read)
{
    using Failure = platform::WholeFileRead::Failure;
    // None gives an empty text; ReadFileToString only calls this after a failure.
    switch (read.failure) {
    case Failure::None:
        break;
    case Failure::System:
        return FileErrorText(fileName, read.error);
    case Failure::NotRegularFile:
        return fileName + QStringLiteral(": not a regular file");
    case Failure::TooLarge:
        return fileName + QStringLiteral(": too large");
    }
    return QString();
}

} // namespace common
} // namespace tessel
