// Times what a user waits for in the help viewer:
// - from the main window's help handler (F1) to the first paint of the help text, with the program's own
//   manual, offscreen; the median of several openings, each in a fresh window;
// - one pointer move over a 1 MiB page holding 4,000 links: the median and the slowest move.
#include "app/main_window.h"
#include "common/program_folders.h"
#include "help/viewer/help_component.h"
#include "help/viewer/help_display.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes values by copy, so sorting leaves the caller's vector alone. It picks index floor((n - 1)
// × share): with 9 openings and share 0.5 that is index 4, the middle one; with 2,000 moves and
// 0.99 it is index 1979. An empty vector gives 0.
double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::size_t(double(values.size() - 1) * share)];
}

double Median(const std::vector<double> &values)
{
    return Percentile(values, 0.5);
}

// Sees the first paint of a widget.
class PaintWatch final : public QObject
{
public:
    // Set by the first Paint event the watched object receives, and never cleared.
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        // Passes the event on, so painting still happens while it is watched.
        return QObject::eventFilter(watched, event);
    }
};

// Times from the help handler to the first paint of the help text's viewport. It returns -1 when
// no help dialog exists, and otherwise gives up waiting after 10 s.
double F1ToPaintMs(tessel::app::TForm1 &window)
{
    QElapsedTimer timer;
    timer.start();
    window.showhelp();
    tessel::help::Thelpdialog *help = window.kxHelpDialog1->HelpDialog();
    if (!help)
        return -1;
    PaintWatch watch;
    help->HelpDisplay->viewport()->installEventFilter(&watch);
    while (!watch.painted && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double elapsed = timer.nsecsElapsed() / 1e6;
    help->HelpDisplay->viewport()->removeEventFilter(&watch);
    help->close();
    // Delivers pending deferred deletions now, since the next round follows without returning to
    // an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return elapsed;
}

// Each of the links paragraphs gets targetSize / links characters. For 1 MiB and 4,000 links that
// is 262. Filler words stop 80 characters short of each paragraph's share, leaving room for its
// link.
QString LinkPage(int links, qsizetype targetSize)
{
    QString page;
    const qsizetype filler = targetSize / links;
    const QString words = QStringLiteral("backup items copy folders and files to other places ");
    for (int i = 0; i < links; ++i) {
        page += QStringLiteral("<p><a name=s%1></a>").arg(i);
        while (page.size() < (i + 1) * filler - 80)
            page += words;
        // Each link points to anchor (i × 7) mod links, e.g. paragraph 600 to s200, so targets are
        // spread over the page.
        page += QStringLiteral("<a href=#s%1>link %1</a> more text</p>\n").arg((i * 7) % links);
    }
    return page;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // HOME and the XDG folders point into a temporary folder before QApplication exists, so
    // whatever the window stores lands there.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The manual beside a program folder of our own.
    QTemporaryDir programFolder;
    // The manual is copied under the name the program looks for beside its program folder, and
    // that folder is then set as the program's.
    QFile::copy(QStringLiteral(TESSEL_HELP_FILE),
                programFolder.filePath(QStringLiteral("Quortessel_help.html")));
    tessel::SetProgramFolder(programFolder.path());
    {
        // In its own block, so the window and its help dialog are gone before the link-page part
        // starts.
        tessel::app::TForm1 window({});
        window.show();
        std::vector<double> openings;
        for (int round = 0; round < 9; ++round)
            openings.push_back(F1ToPaintMs(window));
        std::printf(
            "help viewer: F1 to the first paint of the manual: median %.1f ms, fastest %.1f ms, slowest "
            "%.1f ms (%zu openings)\n",
            Median(openings), *std::min_element(openings.begin(), openings.end()),
            *std::max_element(openings.begin(), openings.end()), openings.size());
    }

    tessel::help::THelpDisplay display;
    display.resize(800, 600);
    display.show();
    const QString page = LinkPage(4000, qsizetype(1) << 20);
    display.InputHTML(page, true, QString());
    // Scrolled to the middle, so the moves fall over links well inside the 1 MiB page.
    display.verticalScrollBar()->setValue(display.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    std::vector<double> moves;
    QWidget *viewport = display.viewport();
    for (int i = 0; i < 2000; ++i) {
        // Strides 37 and 53, modulo the viewport less 20, scatter the points and keep them 10 px
        // from each edge.
        const QPointF point(10 + (i * 37) % (viewport->width() - 20),
                            10 + (i * 53) % (viewport->height() - 20));
        QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QElapsedTimer timer;
        timer.start();
        // sendEvent handles the move synchronously, so the timer covers all the work it causes.
        QApplication::sendEvent(viewport, &move);
        moves.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("help viewer: pointer move over %lld bytes with %lld link-table entries: median %.3f ms, "
                "99th percentile %.3f ms, slowest %.3f ms (%zu moves)\n",
                qlonglong(page.size()), qlonglong(display.URLs().size()), Median(moves),
                Percentile(moves, 0.99), *std::max_element(moves.begin(), moves.end()), moves.size());
    return 0;
}
