#pragma once

#include <QString>

// What a click on a help link may do. A help page is a document like any other and may come from
// anywhere, so a link in it never starts a program: web and mail addresses (http, https, mailto) go to
// the desktop's opener, and so does a local file when it is a document (a regular file that nobody may
// execute and that is of no type the desktop would run). A name without a folder is looked up beside
// the help file, never in the current folder or on the search path. Everything else is refused with a
// reason for the user.
namespace tessel::help {

struct HelpLinkAction
{
    enum Kind { OpenAddress, OpenDocument, Refuse };
    Kind kind = Refuse;
    QString target;  // the address, or the document's full path with links resolved
    QString message; // for Refuse: what the user is told
};

// link: as the link table holds it (an address, "file://" and a path, or a file name as written);
// helpFolder: the folder of the help file, empty when the page came from no file; image: the link is
// an image's placeholder, which names its file so in a missing-file message.
HelpLinkAction DecideHelpLink(const QString &link, const QString &helpFolder, bool image = false);

// The full path a page's file name stands for: an absolute name as it is, a relative one in the help
// file's folder; empty for a relative name when there is no such folder.
QString HelpFilePath(const QString &name, const QString &helpFolder);

} // namespace tessel::help
