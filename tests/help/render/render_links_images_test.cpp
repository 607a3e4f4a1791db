/*
 * Drives the renderer against a temporary folder that stands for the page's own folder, then
 * checks the link table it fills and the pictures it inserts. Each link or placeholder becomes a
 * TLinkTable entry holding a target text, the start and length of the shown text in the display,
 * and a kind. Pictures are checked through the image resources the document stores, comparing
 * their pixel sizes and cache keys. The fixture moves the current folder into an empty one for
 * each test and restores it afterwards.
 */
#include "render_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <gtest/gtest.h>

#include <cmath>

namespace tessel::help {
namespace {

using test::kBlue;
using test::RenderedDocument;

struct ExpectedLink
{
    QString text;
    int start;
    int length;
    int kind;
};

void ExpectLinks(const TLinkTable &links, const std::vector<ExpectedLink> &expected)
{
    // ASSERT_EQ returns from this helper on a count mismatch, so the loop below never indexes past
    // the shorter table.
    ASSERT_EQ(links.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TLinkTableItem &item = links[qsizetype(i)];
        SCOPED_TRACE(expected[i].text.toStdString());
        EXPECT_EQ(item.text, expected[i].text);
        EXPECT_EQ(item.entry.start, expected[i].start);
        EXPECT_EQ(item.entry.length, expected[i].length);
        EXPECT_EQ(item.entry.kind, expected[i].kind);
    }
}

// Files named in a page are looked for beside the page's file (the folder given to the renderer), never
// in the current folder: the tests run in an empty current folder of their own, with a decoy in it.
class InTemporaryFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(current.isValid());
        // The folder in use before the test is saved here, and TearDown returns to it, so later
        // tests run in the folder they started in.
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(current.path()));
        // The decoy only has to exist: a bare link naming it must still not be treated as a file.
        QFile decoy(current.filePath(QStringLiteral("decoy.txt")));
        ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void WriteJpeg(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // These are real JPEG files, so the renderer decodes them and the default sizes come from
        // the picture's own width and height.
        ASSERT_TRUE(image.save(dir.filePath(name), "JPEG"));
    }
    // Renders as a page read from a file in dir.
    void Render(RenderedDocument &doc, const QString &html, bool clearing = true)
    {
        doc.Render(html, clearing, dir.path() + QLatin1Char('/'));
    }

    // dir holds the page's files; current becomes the current folder and holds only the decoy.
    QTemporaryDir dir;
    QTemporaryDir current;
    QString previous;
};

using RenderLinks = InTemporaryFolder;
using RenderImages = InTemporaryFolder;

TEST_F(RenderLinks, TargetsAreStoredWithTheirKind)
{
    WriteFile("readme.txt", "read me");
    RenderedDocument doc;
    Render(doc,
           "<a href=\"http://example.org\">site</a> <a href=www.example.org>www</a> <a href=#Top>top</a> "
           "<a href=mailto:a@b.c>mail</a> <a href=readme.txt>readme</a> <a href=\"my file.htm\">missing</a>");
    EXPECT_EQ(doc.BlockTexts(), QStringList({"site www top mail [FILE] readme missing"}));
    // A file beside the page is stored with its full path, so the status bar shows where it leads.
    ExpectLinks(doc.links, {{"http://example.org", 0, 4, kLinkTarget},
                            {"http://www.example.org", 5, 3, kLinkTarget},
                            {"#Top", 9, 3, kLinkTarget},
                            {"mailto:a@b.c", 13, 4, kLinkTarget},
                            {"file://" + dir.filePath("readme.txt"), 18, 13, kFileLink},
                            {"my file.htm", 32, 7, kLinkTarget}});
    EXPECT_EQ(doc.StyleOf("site"), FontStyles(FontStyle::Underline));
    EXPECT_EQ(doc.ColorOf("site"), kBlue);
    EXPECT_EQ(doc.StyleOf("[FILE]"), FontStyles(FontStyle::Underline));
    // " www" is matched from its leading blank, which lies between two links. That blank has
    // neither underline nor link colour, which shows the link look ends with each link.
    EXPECT_EQ(doc.StyleOf(" www"), FontStyles());
    EXPECT_EQ(doc.ColorOf(" www"), 0);
}

TEST_F(RenderLinks, FileNamesAreFilesBesideThePageAndKeepTheirFullPath)
{
    WriteFile("notes.txt", "notes");
    const QString absolute = dir.filePath("notes.txt");
    const struct
    {
        QString href;
        QString stored;
        int kind;
    } cases[] = {
        {"notes.txt", "file://" + absolute, kFileLink},
        {"./notes.txt", "file://" + absolute, kFileLink},
        {absolute, "file://" + absolute, kFileLink},
        // A link written with "file:///" keeps the "/" that starts its path.
        {"file://" + absolute, "file://" + absolute, kFileLink},
        // The current folder holds decoy.txt; a page never reaches it by its bare name.
        {"decoy.txt", "decoy.txt", kLinkTarget},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.href.toStdString());
        // A fresh document for each case, so every table holds exactly one entry.
        RenderedDocument doc;
        Render(doc, "<a href=\"" + c.href + "\">x</a>");
        ASSERT_EQ(doc.links.size(), 1);
        EXPECT_EQ(doc.links[0].text, c.stored);
        EXPECT_EQ(doc.links[0].entry.kind, c.kind);
    }
    // A page that came from no file has no folder: bare names are no files then.
    RenderedDocument doc;
    // No folder argument is given, so notes.txt is not looked up even though it exists in dir.
    doc.Render("<a href=notes.txt>x</a>");
    ASSERT_EQ(doc.links.size(), 1);
    EXPECT_EQ(doc.links[0].entry.kind, kLinkTarget);
}

TEST_F(RenderLinks, LinkLookKeepsTheOuterStyleAndEndsWithTheLink)
{
    RenderedDocument doc;
    doc.Render("<b><font size=5>big <a href=#x>link<i>ital</i></a> tail</font></b>");
    // The link adds Underline on top of the outer Bold and size; "tail" after </a> loses only what
    // the link added.
    EXPECT_EQ(doc.StyleOf("link"), FontStyle::Bold | FontStyle::Underline);
    EXPECT_EQ(doc.StyleOf("ital"), FontStyle::Bold | FontStyle::Underline | FontStyle::Italic);
    EXPECT_EQ(doc.StyleOf("tail"), FontStyles(FontStyle::Bold));
    EXPECT_EQ(doc.SizeOf("tail"), 14);
    // The link covers "link" and "ital", 4 + 4 = 8 characters, starting after "big ".
    ExpectLinks(doc.links, {{"#x", 4, 8, kLinkTarget}});
}

TEST_F(RenderLinks, AnchorsAndContentsMarkers)
{
    RenderedDocument doc;
    doc.Render("intro<a name=\"Contents:Getting started\">Start</a> here<a name=Top>top</a> end"
               "<a name=contents:lower></a>");
    // A name starting with "Contents:" begins a new paragraph and is stored without that prefix as
    // a contents label. Its start of 5 is taken before the paragraph break, so its length of 6
    // covers the break and "Start". Other names are anchors of length 0 at their position: "Top"
    // at 16, after "intro", the break and "Start here". The lower-case prefix is not treated as a
    // contents marker.
    EXPECT_EQ(doc.BlockTexts(), QStringList({"intro", "Start heretop end"}));
    ExpectLinks(doc.links, {{"Getting started", 5, 6, kContentsLabel},
                            {"Top", 16, 0, kAnchorName},
                            {"contents:lower", 23, 0, kAnchorName}});
    // An anchor shows no link look.
    EXPECT_EQ(doc.StyleOf("Start"), FontStyles());
    EXPECT_EQ(doc.ColorOf("top"), 0);
}

TEST_F(RenderLinks, ALinkWithoutTargetKeepsTheLookUntilClosed)
{
    RenderedDocument doc;
    doc.Render("<a>look</a>plain");
    EXPECT_TRUE(doc.links.isEmpty());
    EXPECT_EQ(doc.StyleOf("look"), FontStyles(FontStyle::Underline));
    EXPECT_EQ(doc.StyleOf("plain"), FontStyles());
}

TEST_F(RenderLinks, NewRenderingWithClearingEmptiesTheTable)
{
    RenderedDocument doc;
    doc.Render("<a href=#a>a</a>");
    // Without clearing, the second call adds to the table and gives 2 entries. The next clearing
    // call empties the table first, so #c is alone and starts at 0.
    doc.Render("<a href=#b>b</a>", false);
    EXPECT_EQ(doc.links.size(), 2);
    doc.Render("<a href=#c>c</a>");
    ExpectLinks(doc.links, {{"#c", 0, 1, kLinkTarget}});
}

TEST_F(RenderImages, PlaceholdersForPicturesThatCannotBeShown)
{
    WriteFile("broken.jpg", "not a picture");
    WriteJpeg("photo.jpg", 40, 30);
    RenderedDocument doc;
    Render(doc, "<img src=pic.png alt=Diagram><img src=C:\\x\\pic.gif><img src=broken.jpg>"
                "<img src=photo.jpg width=100000><img src=\"\">");
    // A picture that cannot be shown becomes "[IMAGE: " plus the quoted alt text, or else the file
    // name without its folder, plus "]". Worked lengths: Diagram gives 8 + 9 + 1 = 18, broken.jpg
    // gives 21 and photo.jpg gives 20. The starts therefore add up to 0, 18, 36 and 57. The entry
    // stores src as written, and an empty src adds neither text nor entry.
    const QString expected = QStringLiteral("[IMAGE: \"Diagram\"][IMAGE: \"pic.gif\"][IMAGE: \"broken.jpg\"]"
                                            "[IMAGE: \"photo.jpg\"]");
    EXPECT_EQ(doc.BlockTexts(), QStringList({expected}));
    ExpectLinks(doc.links, {{"pic.png", 0, 18, kImagePlaceholder},
                            {"C:\\x\\pic.gif", 18, 18, kImagePlaceholder},
                            {"broken.jpg", 36, 21, kImagePlaceholder},
                            {"photo.jpg", 57, 20, kImagePlaceholder}});
    // Placeholders take the link look: underlined and in the link colour.
    EXPECT_EQ(doc.StyleOf("[IMAGE: \"Diagram"), FontStyles(FontStyle::Underline));
    EXPECT_EQ(doc.ColorOf("[IMAGE: \"Diagram"), kBlue);
}

TEST_F(RenderImages, PlaceholderInsideALinkTakesTheLength)
{
    RenderedDocument doc;
    doc.Render("<a href=#x>see <img src=a.png></a>");
    // The enclosing link's own entry gets length 0. The placeholder inside it, "[IMAGE:
    // \"a.png\"]", takes the 16 characters, starting after "see ".
    ExpectLinks(doc.links, {{"#x", 0, 0, kLinkTarget}, {"a.png", 4, 16, kImagePlaceholder}});
}

QList<QSize> PictureSizes(const RenderedDocument &doc)
{
    QList<QSize> sizes;
    for (QTextBlock block = doc.edit.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QImage stored = doc.edit.document()
                                      ->resource(QTextDocument::ImageResource, QUrl(image.name()))
                                      .value<QImage>();
            // The stored picture must already have the size its format asks for, so the image
            // resource itself is scaled.
            EXPECT_EQ(stored.size(), QSize(qRound(image.width()), qRound(image.height())));
            sizes.append(stored.size());
        }
    }
    return sizes;
}

TEST_F(RenderImages, JpegPicturesAreInsertedAtTheGivenSize)
{
    WriteJpeg("photo.jpg", 400, 300);
    WriteJpeg("upper.JPEG", 40, 20);
    RenderedDocument doc;
    // Percentage sizes are measured against the viewport, which has its real size only because the
    // display is shown.
    const int clientWidth = doc.edit.viewport()->width();
    const int clientHeight = doc.edit.viewport()->height();
    const int halfWidth = int(std::nearbyint(clientWidth * 50 / 100.0));
    const int tenthHeight = int(std::nearbyint(clientHeight * 10 / 100.0));
    // When only one side is given, the other keeps the 400:300 ratio, so height=60 gives 60 * 400
    // / 300 = 80. Zero, negative or unreadable values are ignored. A style rule overrides the
    // width attribute, a class rule overrides the element rule, and a unitless 20 is taken as 20
    // pixels.
    const struct
    {
        QString html;
        QSize size;
    } cases[] = {
        {"<img src=photo.jpg>", {400, 300}},
        {"<img src=photo.jpg width=200>", {200, 150}},
        {"<img src=photo.jpg height=60>", {80, 60}},
        {"<img src=photo.jpg width=10 height=10>", {10, 10}},
        {"<img src=photo.jpg height=0>", {400, 300}},
        {"<img src=photo.jpg height=-5 width=abc>", {400, 300}},
        {"<img src=photo.jpg width=50%>", {halfWidth, int(std::nearbyint(halfWidth / (400.0 / 300.0)))}},
        {"<img src=photo.jpg height=10%>", {int(std::nearbyint(400.0 / 300.0 * tenthHeight)), tenthHeight}},
        {"<style>img {width: 100px}</style><img src=photo.jpg width=300>", {100, 75}},
        {"<style>img {width: 100px} .small {width: 20}</style><img class=small src=photo.jpg>", {20, 15}},
        {"<img src=upper.JPEG>", {40, 20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        // The same doc is reused with clearing on, so each render replaces the one before it.
        Render(doc, "a" + c.html + "b");
        EXPECT_EQ(PictureSizes(doc), QList<QSize>({c.size}));
        EXPECT_EQ(doc.PlainText().size(), 3); // "a", the picture, "b"
        EXPECT_TRUE(doc.links.isEmpty());
        // "b" after the picture has no style, so inserting a picture leaves the insertion
        // attributes as they were.
        EXPECT_EQ(doc.StyleOf("b"), FontStyles());
    }
}

// QImage copies that share their data have the same cacheKey, so equal keys show that one decoded
// picture was reused.
QList<qint64> PictureKeys(const RenderedDocument &doc)
{
    QList<qint64> keys;
    for (QTextBlock block = doc.edit.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                keys.append(doc.edit.document()
                                ->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                                .value<QImage>()
                                .cacheKey());
        }
    }
    return keys;
}

// A picture shown again is the same picture, decoded once; and a page stops making pictures when what it
// made would pass its memory budget, showing placeholders instead.
TEST_F(RenderImages, PicturesAreDecodedOnceAndAPageHasABudget)
{
    WriteJpeg("photo.jpg", 100, 100);
    RenderedDocument doc;
    Render(doc, "<img src=photo.jpg><img src=photo.jpg><img src=./photo.jpg width=50><img src=photo.jpg "
                "width=50>");
    const QList<qint64> keys = PictureKeys(doc);
    ASSERT_EQ(keys.size(), 4);
    // The same file at the same size shares one picture, even when written as ./photo.jpg. The
    // full-size picture and the 50-pixel picture are different images.
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[2], keys[3]);
    EXPECT_NE(keys[0], keys[2]);

    // Each of these is 100 MB; two fit in the page's 256 MiB, the third does not.
    Render(doc, "<img src=photo.jpg width=5000><img src=photo.jpg width=5001 height=5000>"
                "<img src=photo.jpg width=5002 height=5000><img src=photo.jpg width=5000>");
    // At 4 bytes a pixel, each picture costs about 100,000,000 bytes. After two, a third would
    // pass 268,435,456 bytes, so the 5002-wide one becomes the single placeholder. The fourth
    // matches the first one's size and reuses it, so it is still shown.
    EXPECT_EQ(PictureSizes(doc), QList<QSize>({{5000, 5000}, {5001, 5000}, {5000, 5000}}));
    EXPECT_EQ(doc.links.size(), 1);
    EXPECT_EQ(doc.links[0].entry.kind, kImagePlaceholder);
    // 9000 x 9000 x 4 is 324,000,000 bytes, over the budget on its own, so even the page's first
    // picture becomes a placeholder.
    Render(doc, "<img src=photo.jpg width=9000>");
    EXPECT_TRUE(PictureSizes(doc).isEmpty());
    EXPECT_EQ(doc.PlainText(), "[IMAGE: \"photo.jpg\"]");
}

} // namespace
} // namespace tessel::help
