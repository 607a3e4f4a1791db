/*
 * Loads the shipped help manual into a shown THelpDisplay for each test and checks the result
 * against the raw file bytes. The fixture keeps those bytes so the tests can compare what was
 * rendered with what was written: link table entries, question marks and h2 headings.
 * ScriptedMessages records any message box raised while loading.
 */
#include "help/help_display.h"

#include "support/scripted_messages.h"
#include "support/test_environment.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tessel::help {
namespace {

// The program's own manual, as the help window shows it: everything it names is there, every jump lands,
// every section is in the contents list, and every character is one the help text can hold.
class ShippedHelpFile : public ::testing::Test
{
protected:
    ShippedHelpFile()
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        display.resize(700, 500);
        display.show();
        EXPECT_TRUE(display.LoadHTMLFromFile(fileName, true));
    }

    const QString fileName = tessel::test::SourcePath(QStringLiteral("help/Quortessel_help.html"));
    test::ScriptedMessages messages;
    QByteArray bytes;
    THelpDisplay display;
};

TEST_F(ShippedHelpFile, RendersWholeWithEveryJumpLanding)
{
    // A load that goes well raises no message box.
    EXPECT_TRUE(messages.shown.empty());
    int jumps = 0;
    for (const TLinkTableItem &item : display.URLs()) {
        EXPECT_NE(item.entry.kind, kImagePlaceholder) << item.text.toStdString();
        EXPECT_NE(item.entry.kind, kFileLink) << item.text.toStdString();
        if (!item.text.startsWith(u'#'))
            continue;
        ++jumps;
        const QString target = item.text.sliced(1);
        const bool found =
            std::any_of(display.URLs().begin(), display.URLs().end(), [&](const TLinkTableItem &other) {
                // A jump lands when some entry other than a kLinkTarget has text equal to the
                // target without regard to case.
                return other.entry.kind != kLinkTarget &&
                       other.text.compare(target, Qt::CaseInsensitive) == 0;
            });
        EXPECT_TRUE(found) << "no place for " << item.text.toStdString();
    }
    EXPECT_GT(jumps, 5);
    const QString text = display.toPlainText();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("&[A-Za-z#0-9]+;")))) << "an unknown entity";
    // A character the help text cannot hold comes out as a question mark, so any question mark
    // beyond those already in the file reveals one.
    EXPECT_EQ(text.count(u'?'), bytes.count('?')) << "a character the help text cannot hold";
    for (const char c : bytes)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "write characters beyond ASCII as entities";
}

TEST_F(ShippedHelpFile, EverySectionIsInTheContents)
{
    QStringList sections;
    const QRegularExpression heading(QStringLiteral("<h2>([^<]*)</h2>"));
    // Headings containing any tag do not match the pattern and are left out of the list.
    for (auto match = heading.globalMatch(QString::fromLatin1(bytes)); match.hasNext();)
        sections << match.next().captured(1);
    QStringList contents;
    for (const TContentsEntry &entry : display.Contents())
        contents << entry.label;
    EXPECT_GE(sections.size(), 10);
    // Contents labels must equal the h2 headings one for one and in file order.
    EXPECT_EQ(contents, sections);
}

} // namespace
} // namespace tessel::help
