/*
 * Tests DecideHelpLink and HelpFilePath, which turn a link on a help page into an address to open,
 * a document to open, or a refusal carrying a message. The fixture fills a temporary help folder
 * with a plain document, programs marked in several ways, a folder and a symbolic link. It also
 * moves the process's current directory to a second temporary folder that holds only a decoy. A
 * relative name must resolve against the help folder passed in, never against the current
 * directory or the search path, and TearDown restores the previous directory.
 */
#include "help/markup/help_links.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

// A help folder with documents, programs and launchers in it, and an empty current folder holding a
// decoy of its own.
class HelpLinks : public ::testing::Test
{
protected:
    // The current path is saved before setCurrent, so that TearDown can put it back even if a
    // later ASSERT ends SetUp early.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(current.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(current.path()));
        // The decoy lives only in the current directory, so any lookup that falls back to it would
        // find a file here.
        Write(current.filePath("decoy.txt"), "decoy", 0644);
        Write(Path("notes.txt"), "notes", 0644);
        Write(Path("picture.png"), "not really a picture", 0644);
        Write(Path("script.sh"), "#!/bin/sh\necho hi\n", 0755);
        // No execute bit, but a type the desktop would run or install rather than show.
        Write(Path("start.desktop"), "[Desktop Entry]\nType=Application\nExec=/bin/true\n", 0644);
        // A shebang script without an execute bit, so only its content can mark it as a program.
        Write(Path("plain-script"), "#!/bin/sh\necho hi\n", 0644);
        // Starts with an executable file header and is padded with zeros, with mode 0644. As with
        // plain-script, the decision has to come from the bytes.
        Write(Path("program.bin"),
              QByteArray("\x7f"
                         "ELF\x02\x01\x01",
                         7) +
                  QByteArray(64, '\0'),
              0644);
        // A folder: a link to it is refused as not leading to a document.
        QDir(folder.path()).mkdir("sub");
        // Named like a text file but linked to script.sh, so the decision must follow the link to
        // its target.
        ASSERT_TRUE(QFile::link(Path("script.sh"), Path("innocent.txt")));
    }
    // The current directory belongs to the whole process, so it is restored for the tests that run
    // after this one.
    void TearDown() override { QDir::setCurrent(previous); }

    // Maps the owner and other bits of an octal mode onto Qt permission flags; group bits are not
    // passed on.
    static void Write(const QString &path, const QByteArray &bytes, int mode)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(QFile::setPermissions(
            path, QFileDevice::Permissions(
                      ((mode & 0400) ? QFile::ReadOwner : 0) | ((mode & 0200) ? QFile::WriteOwner : 0) |
                      ((mode & 0100) ? QFile::ExeOwner : 0) | ((mode & 0004) ? QFile::ReadOther : 0) |
                      ((mode & 0001) ? QFile::ExeOther : 0))));
    }
    QString Path(const QString &name) const { return folder.filePath(name); }
    // The help folder is given with a trailing slash, the same form as the "/help/" argument to
    // HelpFilePath below.
    QString Folder() const { return folder.path() + QLatin1Char('/'); }

    QTemporaryDir folder;
    QTemporaryDir current;
    QString previous;
};

TEST_F(HelpLinks, AddressesAndDocumentsOpenEverythingElseIsRefusedWithAReason)
{
    using Kind = HelpLinkAction::Kind;
    const QString notFound = QStringLiteral("File not found:\r\n\r\n");
    const QString program =
        QStringLiteral("This link leads to a program, which the help window does not start:\r\n\r\n");
    const QString refusedKind =
        QStringLiteral("Links of this kind are not opened from the help window:\r\n\r\n");
    const struct
    {
        QString link;
        Kind kind;
        QString target; // for a refusal: the message
    } cases[] = {
        {"http://example.org/page", Kind::OpenAddress, "http://example.org/page"},
        {"HTTPS://example.org", Kind::OpenAddress, "HTTPS://example.org"},
        {"mailto:someone@example.org", Kind::OpenAddress, "mailto:someone@example.org"},
        {"http:nothing", Kind::Refuse, "This web address cannot be opened:\r\n\r\nhttp:nothing"},
        {"notes.txt", Kind::OpenDocument, Path("notes.txt")},
        {"sub/../notes.txt", Kind::OpenDocument, Path("notes.txt")},
        {Path("notes.txt"), Kind::OpenDocument, Path("notes.txt")},
        // "file:///" keeps the "/" its path starts with.
        {"file://" + Path("notes.txt"), Kind::OpenDocument, Path("notes.txt")},
        {"FILE://" + Path("notes.txt"), Kind::OpenDocument, Path("notes.txt")},
        {"file://elsewhere.example.org/notes.txt", Kind::Refuse,
         notFound + "file://elsewhere.example.org/notes.txt"},
        {"picture.png", Kind::OpenDocument, Path("picture.png")},
        // Programs, by their execute bit, by their content and by their type; and through a link.
        {"script.sh", Kind::Refuse, program + Path("script.sh")},
        {"file://" + Path("script.sh"), Kind::Refuse, program + Path("script.sh")},
        {"start.desktop", Kind::Refuse, program + Path("start.desktop")},
        {"plain-script", Kind::Refuse, program + Path("plain-script")},
        {"program.bin", Kind::Refuse, program + Path("program.bin")},
        {"innocent.txt", Kind::Refuse, program + Path("innocent.txt")},
        // Never the current folder, never the search path.
        {"decoy.txt", Kind::Refuse, notFound + Path("decoy.txt")},
        {"sh", Kind::Refuse, notFound + Path("sh")},
        {"sub", Kind::Refuse, "This link does not lead to a document:\r\n\r\n" + Path("sub")},
        {"javascript:alert(1)", Kind::Refuse, refusedKind + "javascript:alert(1)"},
        {"smb://server/share", Kind::Refuse, refusedKind + "smb://server/share"},
        {"vbscript:x", Kind::Refuse, refusedKind + "vbscript:x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const HelpLinkAction action = DecideHelpLink(c.link, Folder());
        EXPECT_EQ(action.kind, c.kind);
        // A refusal is checked by its message and any other kind by its target, so a single column
        // serves both.
        EXPECT_EQ(c.kind == Kind::Refuse ? action.message : action.target, c.target);
    }
}

// Without a help folder a bare name is refused, and the message shows the name as written, not a
// path in the current directory.
TEST_F(HelpLinks, WithoutAHelpFileBareNamesLeadNowhere)
{
    const HelpLinkAction action = DecideHelpLink(QStringLiteral("decoy.txt"), QString());
    EXPECT_EQ(action.kind, HelpLinkAction::Refuse);
    EXPECT_EQ(action.message, "File not found:\r\n\r\ndecoy.txt");
    // An image placeholder names its missing file as an image.
    EXPECT_EQ(DecideHelpLink(QStringLiteral("gone.png"), Folder(), true).message,
              "File (image) not found:\r\n\r\n" + Path("gone.png"));
    EXPECT_EQ(HelpFilePath(QStringLiteral("a/../b.txt"), QStringLiteral("/help/")), "/help/b.txt");
    EXPECT_EQ(HelpFilePath(QStringLiteral("/abs/b.txt"), QString()), "/abs/b.txt");
    // A relative name with no folder resolves to an empty path, which DecideHelpLink reports as
    // not found.
    EXPECT_EQ(HelpFilePath(QStringLiteral("b.txt"), QString()), "");
}

} // namespace
} // namespace tessel::help
