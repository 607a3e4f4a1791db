// Times the rendering of a generated 1 MiB help page of mixed markup: headings, paragraphs, lists,
// tables, links, anchors, entities and style rules; then of damaged pages that must stay linear (1 MiB
// of unfinished comments, 1 MiB of paragraph ends among blanks), of a page that shows one large photo
// four times at 9000 pixels, and of pages holding one word of 200 kB, 1 MB and 2 MB without a place to
// break the line, rendered and laid out as the window shows them. The pages are the same on every run.
#include "help/render/html_renderer.h"
#include "help/viewer/control_rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

QString GeneratePage(qsizetype targetBytes)
{
    QString page = QStringLiteral(
        "<html><head><title>Bench</title></head><body><style>h1 {color: navy} h2 {color: #2E75B6} "
        ".note {color: maroon; font-style: italic} #intro {font-size: 120%} td {color: gray} "
        "p {text-align: left}</style>\n");
    int section = 0;
    while (page.size() < targetBytes) {
        const QString n = QString::number(++section);
        page += QStringLiteral(
                    "<a name=\"Contents:Section %1\"></a><h2>Section %1 &ndash; copying</h2>\n"
                    "<p id=intro>Backup items copy folders, patterns and files. Caf&eacute; "
                    "&amp; na&iuml;ve &copy; 2026 &euro;5 &lt;tag&gt; text with <b>bold</b>, "
                    "<i>italic</i> and <u>underlined</u> words,\r\n joined lines and    runs of "
                    "spaces.</p>\n<p class=note>Note %1: <font color=red size=+1>large red</font> "
                    "and <span style=\"background-color: yellow; color: blue\">marked</span>.</p>\n"
                    "<ul><li>first <a href=#Section%1>jump</a><li>second <a "
                    "href=\"http://www.example.org/%1\">site</a><li>third<ol><li>one<li>two</ol></ul>\n"
                    "<table><tr><th>Mode</th><th>Effect</th></tr><tr><td>Plain copy</td><td>every "
                    "file</td></tr><tr><td>Newer</td><td>changed files</td></tr></table>\n"
                    "<blockquote><cite>Quoted</cite> text &mdash; <code>code()</code></blockquote>"
                    "<pre>pre  formatted\n  lines</pre><!-- a comment -->\n")
                    .arg(n);
        if (section % 10 == 0)
            page +=
                QStringLiteral("<hr width=50%><h1>Part %1</h1><img src=missing%1.png alt=\"Picture %1\">\n")
                    .arg(n);
    }
    return page + QStringLiteral("</body></html>");
}

struct Timing
{
    double wallMs = 1e9;
    double cpuMs = 1e9;
};

// Best of a few rounds; wall time depends on what else the machine is doing, processor time does not.
Timing TimeRender(QTextEdit &edit, const QString &page, tessel::help::TLinkTable &links, int rounds)
{
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        edit.clear(); // the previous page is thrown away outside the measurement
        QElapsedTimer timer;
        timer.start();
        const std::clock_t cpuStart = std::clock();
        {
            tessel::help::ControlRichEdit display(&edit);
            tessel::help::RenderHTML(*display, page, true, 0xFF0000, QString(), links, 40);
        }
        best.wallMs = std::min(best.wallMs, timer.nsecsElapsed() / 1e6);
        best.cpuMs = std::min(best.cpuMs, double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
    }
    return best;
}

// Rendering and then laying the whole text out at the window's width, as its first showing does.
Timing TimeRenderAndLayout(QTextEdit &edit, const QString &page, tessel::help::TLinkTable &links)
{
    edit.clear();
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    {
        tessel::help::ControlRichEdit display(&edit);
        tessel::help::RenderHTML(*display, page, true, 0xFF0000, QString(), links, 40);
    }
    edit.document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
    return {timer.nsecsElapsed() / 1e6, double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC};
}

void Report(const char *what, const Timing &timing, int rounds)
{
    std::printf("help render: %-44s %8.1f ms wall, %8.1f ms processor time (best of %d)\n", what,
                timing.wallMs, timing.cpuMs, rounds);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qsizetype mebibyte = qsizetype(1) << 20;
    const QString page = GeneratePage(mebibyte);

    QTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    tessel::help::TLinkTable links;

    const Timing mixed = TimeRender(edit, page, links, 3);
    std::printf("help render: %lld bytes of markup, %d paragraphs, %lld links\n", qlonglong(page.size()),
                edit.document()->blockCount(), qlonglong(links.size()));
    Report("RenderHTML, mixed page", mixed, 3);

    const QString unfinished = QStringLiteral("<!-- no end> text ");
    const QString comments = unfinished.repeated(mebibyte / unfinished.size());
    Report("1 MiB of \"<!-- no end>\" without \"-->\"", TimeRender(edit, comments, links, 2), 2);
    const QString blankParagraph = QStringLiteral("<p>text") + QStringLiteral(" </p>").repeated(mebibyte / 5);
    Report("1 MiB of \"</p>\" in a paragraph of blanks", TimeRender(edit, blankParagraph, links, 2), 2);

    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    if (folder.isValid() && picture.save(photo, "JPEG")) {
        const QString pictures = QStringLiteral("<img src=\"%1\" width=9000>").arg(photo).repeated(4);
        Report("four 4000x3000 photos at width 9000", TimeRender(edit, pictures, links, 1), 1);
    }

    // Laying out one long line costs what the square of its length does; the renderer gives such a word
    // places to break, so this grows in step with the size.
    for (const qsizetype size : {qsizetype(200000), qsizetype(1000000), qsizetype(2000000)}) {
        const QString word = QStringLiteral("<p>") + QString(size, u'x') + QStringLiteral("</p>");
        const std::string what = "one unbroken word of " + std::to_string(size / 1000) + " kB, laid out";
        Report(what.c_str(), TimeRenderAndLayout(edit, word, links), 1);
    }
    return 0;
}
