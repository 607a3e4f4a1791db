// The main window's controls, menus and their places as the window grows and shrinks.
#include "app/main_window.h"

#include "app/group_list_model.h"
#include "widgets/my_check_list_box.h"

#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace tessel::app {
namespace {

// The client area the places below were designed for; the list takes what the window gains or loses.
constexpr int kDesignClientWidth = 517;
constexpr int kDesignClientHeight = 631;
constexpr int kListLeft = 33;
constexpr int kListTop = 36;
// Room right of the list in the design, 517 - (33 + 345) = 139 pixels, which stays fixed as the
// window widens.
constexpr int kListRightMargin = kDesignClientWidth - (33 + 345);
// Room under the list for the status lines, 631 - (36 + 509) = 86 pixels.
constexpr int kListBottomMargin = kDesignClientHeight - (36 + 509);
// Design buttons sit at x 403, so 517 - 403 = 114 pixels from the right edge, a distance
// FormResize keeps.
constexpr int kButtonRightMargin = kDesignClientWidth - 403;
// Design top of the up arrow; FormResize keeps 631 - 495 = 136 pixels between it and the bottom
// edge.
constexpr int kUpDownTop = 495;
constexpr int kMinimumWidth = 400;
constexpr int kMinimumHeight = 600;

const QColor kStatusGrey(33, 33, 33);

QFont FontOfPixelSize(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// Every button made here shares x 403 and width 98, so FormResize can move them as one right-hand
// column.
QPushButton *MakeButton(QWidget *parent, const QString &text, const QString &hint, int top, int height)
{
    auto *button = new QPushButton(text, parent);
    button->setToolTip(hint);
    button->setGeometry(403, top, 98, height);
    // Enter on a focused button presses that button, as on every other desktop window.
    button->setAutoDefault(true);
    return button;
}

QLabel *MakeLabel(QWidget *parent, const QString &text, const QRect &place)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(place);
    return label;
}

void SetTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

void TForm1::CreateControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    // The window font: 9 points, 15 pixels at the design's 120 dots per inch.
    QFont windowFont = FontOfPixelSize(QStringLiteral("Segoe UI"), 15);
    setFont(windowFont);

    sLabel1 = MakeLabel(client, QStringLiteral("Backup groups"), QRect(32, 14, 200, 20));
    groupslb = new widgets::TMyCheckListBox(client);
    groupslb->setModel(grouplist_);
    groupslb->setGeometry(kListLeft, kListTop, 345, 509);
    groupslb->setFont(windowFont);

    backupbutton = MakeButton(client, QStringLiteral("&Backup"), QStringLiteral("Backup group/s"), 276, 49);
    // Default: Enter pressed where no button has focus presses Backup.
    backupbutton->setDefault(true);
    pausebutton = MakeButton(client, QStringLiteral("&Pause"), QString(), 391, 33);
    pausebutton->hide();
    quitbutton = MakeButton(client, QStringLiteral("&Quit"), QString(), 430, 33);

    itemlabel = MakeLabel(client, QString(), QRect(31, 557, 516, 22));
    copyinglabel = MakeLabel(client, QStringLiteral("Copying:"), QRect(29, 579, 70, 20));
    // Sizes the label to its text, so the height FormResize stacks the lines by is the text's own.
    copyinglabel->adjustSize();
    filelabel = MakeLabel(client, QString(), QRect(97, 582, 455, 16));
    filelabel->setFont(FontOfPixelSize(QStringLiteral("Tahoma"), 11));
    SetTextColour(filelabel, kStatusGrey);
    pb = new QProgressBar(client);
    pb->setGeometry(31, 597, 429, 13);
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    numfileslabel = MakeLabel(client, QString(), QRect(28, 612, 300, 18));
    numfileslabel->setFont(FontOfPixelSize(QStringLiteral("Times New Roman"), 13));
    SetTextColour(numfileslabel, kStatusGrey);

    // The list first, then the buttons from top to bottom, then the progress bar.
    setTabOrder(groupslb, backupbutton);
    setTabOrder(backupbutton, pausebutton);
    setTabOrder(pausebutton, quitbutton);
    setTabOrder(quitbutton, pb);

    // Single shot: each start gives one Timer1Timer call, one second later.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);

    connect(backupbutton, &QPushButton::clicked, this, &TForm1::backupbuttonClick);
    connect(pausebutton, &QPushButton::clicked, this, &TForm1::pausebuttonClick);
    // Events of the pause button and of the list's viewport reach this window's eventFilter first.
    pausebutton->installEventFilter(this);
    connect(quitbutton, &QPushButton::clicked, this, &TForm1::quitbuttonClick);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(groupslb, &QAbstractItemView::clicked, this, [this] { groupslbClick(); });
    groupslb->viewport()->installEventFilter(this);

    // Needs the status controls and the quit button made above, so it comes after them.
    runview_ = std::make_unique<MainWindowRunView>(
        MainWindowRunView::Controls{itemlabel, copyinglabel, filelabel, numfileslabel, pb, quitbutton},
        runstate_);

    menus_ = std::make_unique<MainWindowMenus>(*this);
    // FormResize moves addbutton, editbutton, deletebutton, searchbtn and both arrows, none of
    // them made in this method, so they are made before the resize below.
    CreateEditingControls();
    CreateHelpWindows();
    menuBar()->installEventFilter(this);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The menu bar's height is added so that the client area starts at the design's 517 by 631.
    resize(kDesignClientWidth, kDesignClientHeight + menuBar()->sizeHint().height());
}

void TForm1::FormResize()
{
    QWidget *client = centralWidget();
    // Nothing to place until CreateControls has made the client area and the list.
    if (!client || !groupslb)
        return;
    const int clientWidth = client->width();
    const int clientHeight = client->height();

    // Anchored controls: the list to all four sides, the buttons to the top right.
    groupslb->setGeometry(kListLeft, kListTop, qMax(0, clientWidth - kListLeft - kListRightMargin),
                          qMax(0, clientHeight - kListTop - kListBottomMargin));
    // x = width - 114; at the design width of 517 this gives back 403.
    for (QPushButton *button :
         {addbutton, editbutton, deletebutton, searchbtn, backupbutton, pausebutton, quitbutton})
        button->move(clientWidth - kButtonRightMargin, button->y());
    // The arrows keep their distance from the bottom edge.
    UpDown1Up->move(UpDown1Up->x(), clientHeight - (kDesignClientHeight - kUpDownTop));
    UpDown1Down->move(UpDown1Down->x(), UpDown1Up->y() + UpDown1Up->height());

    // The status area follows the list's bottom edge.
    itemlabel->show();
    // In the design, 36 + 509 + 5 = 550, just under the list.
    itemlabel->move(itemlabel->x(), groupslb->y() + groupslb->height() + 5);
    copyinglabel->move(copyinglabel->x(), itemlabel->y() + itemlabel->height() + 2);
    filelabel->move(filelabel->x(), copyinglabel->y() + 4);
    pb->move(pb->x(), copyinglabel->y() + copyinglabel->height());
    numfileslabel->show();
    numfileslabel->move(numfileslabel->x(), pb->y() + pb->height() + 3);
    // Measured from the whole window's width, not the client's, leaving 64 pixels.
    pb->resize(qMax(0, width() - 64), pb->height());
    // The file label ends 16 pixels inside the client's right edge.
    filelabel->resize(qMax(0, clientWidth - filelabel->x() - 16), filelabel->height());
}

} // namespace tessel::app
