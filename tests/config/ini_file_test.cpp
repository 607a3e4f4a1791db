/*
 * Tests the INI reader and writer. IniDocument::Parse turns raw bytes into named sections of key
 * and value entries in file order, and its lookups ignore case. IniWriter produces CR LF text that
 * Parse reads back as written. Shape flattens a parsed document into one string per section, so
 * each grammar case is a single equality.
 */
#include "config/ini_file.h"
#include "settings_test_support.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

// Every section with its entries, as "[name] key=value key=value", one string per section.
QStringList Shape(const IniDocument &document)
{
    QStringList sections;
    // Sections come in the order SectionNames gives them, and entries within a section in file
    // order.
    for (const QString &name : document.SectionNames()) {
        QString text = u'[' + name + u']';
        for (const IniEntry &entry : document.Entries(name))
            text += u' ' + entry.key + u'=' + entry.value;
        sections.append(text);
    }
    return sections;
}

TEST(IniDocument, ReadsTheGrammar)
{
    const struct
    {
        const char *what;
        // Raw bytes rather than a QString, so a byte-order mark, lone CRs and a NUL reach the
        // parser as written.
        QByteArray text;
        QStringList shape;
    } cases[] = {
        {"CR LF, LF and CR each end one line", "[a]\r\nk=1\nl=2\rm=3\r\n\r\nn=4", {"[a] k=1 l=2 m=3 n=4"}},
        {"a byte-order mark is not part of the first name", "\xEF\xBB\xBF[a]\r\nk=1\r\n", {"[a] k=1"}},
        {"blanks around lines, names, keys and values go",
         "  [ a b ]  \r\n\t k = v w \t\r\n",
         {"[a b] k=v w"}},
        {"a value keeps every further equals sign and its quotes",
         "[a]\r\nk=\"x=y\"=\r\n",
         {"[a] k=\"x=y\"="}},
        {"an empty key or value is an entry", "[a]\r\n=v\r\nk=\r\n", {"[a] =v k="}},
        {"comments, blank lines and lines without = are skipped",
         "[a]\r\n;k=1\r\n\r\nnoise\r\nk=2\r\n",
         {"[a] k=2"}},
        {"entries before any section belong to none", "k=0\r\n[a]\r\nk=1\r\n", {"[a] k=1"}},
        {"an unclosed bracket is a damaged line, not a section", "[a]\r\n[b\r\nk=1\r\n", {"[a] k=1"}},
        {"a section named again in another case continues the first",
         "[A]\r\nk=1\r\n[b]\r\n[a]\r\nl=2\r\n",
         {"[A] k=1 l=2", "[b]"}},
        {"a section may be empty and the file may end without a line end",
         "[a]\r\n[b]\r\nk=1",
         {"[a]", "[b] k=1"}},
        {"nothing at all", "", {}},
        {"a NUL inside a line is kept in the value",
         QByteArray("[a]\r\nk=x\0y\r\n", 13),
         {QStringLiteral("[a] k=x") + QChar(0) + u'y'}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Shape(IniDocument::Parse(c.text)), c.shape) << c.what;
}

TEST(IniDocument, LooksUpSectionsAndKeysWithoutRegardToCase)
{
    // Both keys are kept as separate entries. Value returns the first one in file order, and a
    // missing section or key gives nullopt rather than an empty string.
    const IniDocument document = IniDocument::Parse("[Options]\r\nVerbose=1\r\nverbose=2\r\n");
    EXPECT_EQ(document.Value(QStringLiteral("OPTIONS"), QStringLiteral("VERBOSE")), u"1"); // the first
    EXPECT_EQ(document.Value(QStringLiteral("options"), QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(document.Value(QStringLiteral("none"), QStringLiteral("verbose")), std::nullopt);
    EXPECT_TRUE(document.Entries(QStringLiteral("none")).empty());
}

TEST(IniWriter, WritesCrLfLinesThatReadBackAsWritten)
{
    IniWriter writer;
    writer.Section(QStringLiteral("a"));
    // Each line-break character in a value becomes one blank, so CR LF gives two. Equals signs and
    // semicolons inside a value are written unchanged, since only the first equals sign splits a
    // line and only a leading ";" marks a comment.
    writer.Value(QStringLiteral("k"), QStringLiteral("two\r\nlines\rand\nmore"));
    writer.Section(QStringLiteral("b"));
    writer.Value(QStringLiteral("path"), QStringLiteral("/x=y;z"));
    // A blank line separates sections.
    EXPECT_EQ(writer.Bytes(), test::CrLf({"[a]", "k=two  lines and more", "", "[b]", "path=/x=y;z"}));
    EXPECT_EQ(Shape(IniDocument::Parse(writer.Bytes())),
              (QStringList{"[a] k=two  lines and more", "[b] path=/x=y;z"}));
}

TEST(IniWriter, BytesThatAreNotUtf8SurviveReadingAndWriting)
{
    // The bytes 0xE9, 0xFF and 0xFE are not valid UTF-8. They must survive the trip through
    // QString entries so that writing gives the same bytes back.
    const QByteArray text = test::CrLf({"[a]", "source=/data/caf\xE9/\xFF\xFE"});
    const IniDocument document = IniDocument::Parse(text);
    IniWriter writer;
    writer.Section(QStringLiteral("a"));
    for (const IniEntry &entry : document.Entries(QStringLiteral("a")))
        writer.Value(entry.key, entry.value);
    EXPECT_EQ(writer.Bytes(), text);
}

} // namespace
} // namespace tessel
