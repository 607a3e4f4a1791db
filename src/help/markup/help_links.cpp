/*
 * Decides what a click on a help link does and returns it to the caller as an action.
 * DecideHelpLink sorts the trimmed link by its scheme. File names and file URLs go through
 * DecideFile, http, https and mailto become addresses, and any other scheme is refused. DecideFile
 * resolves the name with HelpFilePath and follows links to the final file. It refuses the file
 * unless it is a regular, non-executable file of no runnable type.
 */
#include "help/markup/help_links.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace tessel::help {
namespace {

// Puts an empty line between a refusal's reason and the name it concerns.
const QString kBreak = QStringLiteral("\r\n\r\n");

HelpLinkAction Refused(const QString &message)
{
    return {HelpLinkAction::Refuse, QString(), message};
}

// The scheme of an address ("https"), empty when the text is a file name. One letter before the colon
// is a drive name of another system, not a scheme.
QString SchemeOf(const QString &link)
{
    // Two or more characters are required before the colon, so "C:\help\a.htm" has no scheme and
    // is treated as a file name.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch match = scheme.match(link);
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// Types the desktop's opener would run rather than show: programs of any system, scripts, launchers.
bool IsRunnableType(const QMimeType &type)
{
    static const char *const kRunnable[] = {
        "application/x-executable",
        "application/x-sharedlib",
        "application/x-shellscript",
        "application/x-desktop",
        "application/x-ms-dos-executable",
        "application/x-msdownload",
        "application/x-msi",
        "application/vnd.microsoft.portable-executable",
        "application/x-java-archive",
        "application/x-java-jnlp-file",
        "application/x-appimage",
        "application/vnd.flatpak.ref",
        "application/x-deb",
        "application/x-rpm",
    };
    for (const char *runnable : kRunnable) {
        // inherits also matches subtypes of each listed type.
        if (type.inherits(QLatin1String(runnable)))
            return true;
    }
    return false;
}

HelpLinkAction DecideFile(const QString &name, const QString &helpFolder, bool image)
{
    const QString notFound =
        image ? QStringLiteral("File (image) not found:") : QStringLiteral("File not found:");
    const QString path = HelpFilePath(name, helpFolder);
    if (path.isEmpty())
        return Refused(notFound + kBreak + name);
    const QFileInfo file(path);
    if (!file.exists())
        return Refused(notFound + kBreak + path);
    // What the name leads to in the end, links followed: that is what would be opened.
    const QString target = file.canonicalFilePath();
    const QFileInfo real(target);
    if (target.isEmpty() || !real.isFile())
        return Refused(QStringLiteral("This link does not lead to a document:") + kBreak + path);
    constexpr QFile::Permissions kExecutable =
        QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    const QMimeDatabase types;
    // Any execute bit refuses the file. The type is checked both by extension and by content, so a
    // program under a document's extension is still refused.
    if ((real.permissions() & kExecutable) ||
        IsRunnableType(types.mimeTypeForFile(target, QMimeDatabase::MatchExtension)) ||
        IsRunnableType(types.mimeTypeForFile(target, QMimeDatabase::MatchContent)))
        return Refused(QStringLiteral("This link leads to a program, which the help window does not start:") +
                       kBreak + path);
    // The resolved path is returned, so the opener is given the same file that these checks
    // examined.
    return {HelpLinkAction::OpenDocument, target, QString()};
}

} // namespace

QString HelpFilePath(const QString &name, const QString &helpFolder)
{
    if (name.isEmpty())
        return {};
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    if (helpFolder.isEmpty())
        return {};
    // cleanPath folds ".." away: "../x.htm" in "/doc/help" gives "/doc/x.htm".
    return QDir::cleanPath(QDir(helpFolder).absoluteFilePath(name));
}

HelpLinkAction DecideHelpLink(const QString &rawLink, const QString &helpFolder, bool image)
{
    const QString link = rawLink.trimmed();
    const QString scheme = SchemeOf(link);
    if (scheme.isEmpty())
        return DecideFile(link, helpFolder, image);
    const QUrl url(link, QUrl::TolerantMode);
    if (scheme == u"file") {
        // A file on another machine cannot be opened as a local document.
        const QString host = url.host();
        // A file URL must be valid and local, and it may name no host but "localhost". Its local
        // path then goes through the same checks as a plain file name.
        if (!url.isValid() || !url.isLocalFile() || (!host.isEmpty() && host != u"localhost"))
            return Refused(QStringLiteral("File not found:") + kBreak + link);
        return DecideFile(url.toLocalFile(), helpFolder, image);
    }
    if (scheme == u"http" || scheme == u"https") {
        // A web address needs a host, and a mail address needs a path after "mailto:".
        if (!url.isValid() || url.host().isEmpty())
            return Refused(QStringLiteral("This web address cannot be opened:") + kBreak + link);
        return {HelpLinkAction::OpenAddress, link, QString()};
    }
    if (scheme == u"mailto") {
        if (!url.isValid() || url.path().isEmpty())
            return Refused(QStringLiteral("This mail address cannot be opened:") + kBreak + link);
        return {HelpLinkAction::OpenAddress, link, QString()};
    }
    return Refused(QStringLiteral("Links of this kind are not opened from the help window:") + kBreak + link);
}

} // namespace tessel::help
