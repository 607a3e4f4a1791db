/*
 * Checks the program's desktop identity: SetDesktopIdentity must give every window a drawn icon at
 * 48 and 256 pixels and set the desktop file name to kDesktopEntryId. A second test reads the
 * desktop entry from the source tree and checks that it names the icon by the same id and starts
 * tesselbackup, and that the icon and metainfo files named by the id exist.
 */
#include "app/desktop_identity.h"

#include "support/test_environment.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace tessel::app {
namespace {

// The id as a QString, so it can fill the %1 in file names.
const QString kId = QLatin1String(kDesktopEntryId);

TEST(DesktopIdentity, EveryWindowGetsTheProgramIconAtBothSizes)
{
    SetDesktopIdentity();
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {48, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(size, size));
        // Drawn, not blank: the corners are clear and the middle is not.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 2)), 0);
    }
    EXPECT_EQ(QGuiApplication::desktopFileName(), kId);
}

// The name the windows announce must be the desktop entry's, and the icon files must carry it.
TEST(DesktopIdentity, TheDesktopEntryAndIconFilesCarryTheSameName)
{
    const QString entryName = test::SourcePath(QStringLiteral("data/%1.desktop").arg(kId));
    QFile entry(entryName);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entryName.toStdString();
    // Split on newlines, each expected key must match a whole line exactly.
    const QList<QByteArray> lines = entry.readAll().split('\n');
    EXPECT_TRUE(lines.contains("Icon=" + kId.toUtf8()));
    EXPECT_TRUE(lines.contains("Exec=tesselbackup"));
    // The SVG, both PNG sizes and the metainfo file must all carry the id in their names.
    for (const QString &file :
         {QStringLiteral("data/icons/%1.svg"), QStringLiteral("data/icons/hicolor/48x48/%1.png"),
          QStringLiteral("data/icons/hicolor/256x256/%1.png"), QStringLiteral("data/%1.metainfo.xml")})
        EXPECT_TRUE(QFileInfo::exists(test::SourcePath(file.arg(kId)))) << file.toStdString();
}

} // namespace
} // namespace tessel::app
