/*
 * Splits paths held as bytes on "/" without touching the file system.
 */
#include "platform/byte_paths.h"

namespace tessel::platform {

QByteArray WithoutTrailingSlashes(QByteArray path)
{
    // size > 1 keeps the root: "//" ends as "/", and "/a//" as "/a".
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray ParentFolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray LastNameOf(const QByteArray &path)
{
    // With no slash, lastIndexOf gives -1, so the whole path is returned.
    return path.mid(path.lastIndexOf('/') + 1);
}

} // namespace tessel::platform
