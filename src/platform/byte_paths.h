#pragma once

#include <QByteArray>

// Taking apart paths held as the system's bytes, for the steps that open a path's folder and work on
// its last name there.
namespace tessel::platform {

// The path without trailing "/"s; the root stays "/".
QByteArray WithoutTrailingSlashes(QByteArray path);
// The folder to open for path's last name: "/a/b" gives "/a", "/b" and "/" give "/", and a bare name
// gives "." (it is in the current folder).
QByteArray ParentFolderOf(const QByteArray &path);
// The part after the last "/": "/a/b" and "b" give "b", "/a/" gives "".
QByteArray LastNameOf(const QByteArray &path);

} // namespace tessel::platform
