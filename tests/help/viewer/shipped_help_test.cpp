#include "help/viewer/help_display.h"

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
                return other.entry.kind != kLinkTarget &&
                       other.text.compare(target, Qt::CaseInsensitive) == 0;
            });
        EXPECT_TRUE(found) << "no place for " << item.text.toStdString();
    }
    EXPECT_GT(jumps, 5);
    const QString text = display.toPlainText();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("&[A-Za-z#0-9]+;")))) << "an unknown entity";
    EXPECT_EQ(text.count(u'?'), bytes.count('?')) << "a character the help text cannot hold";
    for (const char c : bytes)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "write characters beyond ASCII as entities";
}

TEST_F(ShippedHelpFile, EverySectionIsInTheContents)
{
    QStringList sections;
    const QRegularExpression heading(QStringLiteral("<h2>([^<]*)</h2>"));
    for (auto match = heading.globalMatch(QString::fromLatin1(bytes)); match.hasNext();)
        sections << match.next().captured(1);
    QStringList contents;
    for (const TContentsEntry &entry : display.Contents())
        contents << entry.label;
    EXPECT_GE(sections.size(), 10);
    EXPECT_EQ(contents, sections);
}

// The manual is written for what the viewer shows well: paragraphs and short command lines. A list puts a
// blank line after every item, a table comes out as stacked cells between lines of hyphens, and a command
// wider than the text wraps, so that Copy takes it apart. Text on two source lines joins without a blank
// between them, so a line that ends inside a sentence ends with a blank.
TEST_F(ShippedHelpFile, WrittenForWhatTheViewerShowsWell)
{
    const QString source = QString::fromLatin1(bytes);
    for (const char *tag : {"<table", "<pre", "<ul", "<ol", "<li"})
        EXPECT_FALSE(source.contains(QLatin1String(tag), Qt::CaseInsensitive)) << tag;

    // A command line is code that starts a paragraph or a line; the help window at its first size shows
    // 44 characters of one.
    constexpr qsizetype kWidestCommand = 44;
    const QRegularExpression commandLine(QStringLiteral("(?:<p>|<br>\\s*)<code>(.*?)</code>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression entity(QStringLiteral("&[A-Za-z]+;"));
    int commands = 0;
    for (auto match = commandLine.globalMatch(source); match.hasNext(); ++commands) {
        const QString command = match.next().captured(1).replace(entity, QStringLiteral("x"));
        EXPECT_LE(command.size(), kWidestCommand) << command.toStdString();
        EXPECT_FALSE(command.contains(u'\n')) << command.toStdString();
    }
    EXPECT_GT(commands, 5);

    const QStringList lines = source.split(u'\n');
    const QRegularExpression endsInText(QStringLiteral("([^>\\s]|</(b|i|u|code|a)>)$"));
    const QRegularExpression startsInText(QStringLiteral("^([A-Za-z0-9(&\"]|<(b|i|u|code|a)[ >])"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_FALSE(endsInText.match(lines[i]).hasMatch() && startsInText.match(lines[i + 1]).hasMatch())
            << "joined at line " << i + 1 << ": " << lines[i].right(30).toStdString();
    }
}

} // namespace
} // namespace tessel::help
