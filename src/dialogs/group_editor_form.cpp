// The group editor's window: its controls and menu, placing them as it grows, activation, and the ways
// it closes.
#include "dialogs/group_editor_form.h"

#include "common/messages.h"
#include "common/program_folders.h"
#include "config/item_line_text.h"
#include "config/stored_text.h"
#include "dialogs/form_helpers.h"
#include "dialogs/item_columns_delegate.h"
#include "widgets/form_placement.h"
#include "widgets/modal_windows.h"
#include "widgets/my_check_list_box.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace tessel::dialogs {
namespace {

// This is the smallest size the window may take. The constructor sets it as the minimum before
// resizing the window.
constexpr int kMinimumWidth = 804;
constexpr int kMinimumHeight = 603;
// This is the list's top-left corner. PlaceControls stretches the list from here to the button
// column and to the bottom margin.
constexpr int kListLeft = 40;
constexpr int kListTop = 76;
// This is the strip on the right that holds the buttons. Each 110-wide button is centred in it,
// leaving 20 pixels on each side.
constexpr int kButtonColumnWidth = 150;
constexpr int kButtonWidth = 110;
constexpr int kBottomMargin = 16;

// Every push button is made here at 110 by 30. An empty hint leaves the button with no tooltip.
QPushButton *Button(QWidget *parent, const QString &text, const QString &hint = QString())
{
    auto *button = new QPushButton(text, parent);
    button->setToolTip(hint);
    // Enter presses the focused button; elsewhere it presses Ok, the default.
    button->setAutoDefault(true);
    button->resize(kButtonWidth, 30);
    return button;
}

// This is the default name of a new group. OkAction treats it the same as an empty name.
QString UnnamedGroup()
{
    return QStringLiteral("Unnamed backup group");
}

} // namespace

// lines_ is the model that holds the private copy of the items. It is parented to the window, so
// Qt deletes it with the window.
Teditform::Teditform(GroupEditorContext context, QWidget *parent)
    : QDialog(parent)
    , context_(std::move(context))
    , lines_(new ItemListModel(this))
{
    setObjectName(QStringLiteral("editform"));
    CreateControls();
    CreateMenu();
    // The archive command is offered only when IsDeveloperMachine returns true.
    Backuptoarchive1->setVisible(IsDeveloperMachine());
    changed_ = false;
    inititem = -1;
    setWindowTitle(QStringLiteral("Editing backup group"));
    // A new group starts under the default name; ShowGroup replaces it for an existing group.
    nameedit->setText(UnnamedGroup());
    // Pause and Stop appear only while a run started from this editor is going on.
    stopbutton->hide();
    pausebutton->hide();
    // The caption "-C-" says nothing, so the tooltip spells out what the button does.
    copysyncsettingsbutton->setToolTip(
        QStringLiteral("Copy the \"propagate deletions\" settings of the\nfirst "
                       "item to all the items in this group."));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // The height 560 is below the 603 minimum set above, so the window opens at 1000 by 603.
    resize(1000, 560);
}

Teditform::~Teditform() = default;

void Teditform::CreateControls()
{
    namelabel = new QLabel(QStringLiteral("Backup group name: "), this);
    namelabel->move(kListLeft, 18);
    namelabel->adjustSize();
    nameedit = new QLineEdit(this);
    // The box starts 8 pixels right of the label's measured width. changeEvent repeats this after
    // a font change.
    nameedit->setGeometry(kListLeft + namelabel->width() + 8, 14, 420, 26);
    KeepOnOneLine(nameedit);
    namelabel->setBuddy(nameedit);

    itemslabel = new QLabel(QStringLiteral("Items in this group:"), this);
    fromlabel = new QLabel(QStringLiteral("From:"), this);
    tolabel = new QLabel(QStringLiteral("To:"), this);
    for (QLabel *label : {itemslabel, fromlabel, tolabel})
        label->adjustSize();

    itemslb = new widgets::TMyCheckListBox(this);
    itemslb->setObjectName(QStringLiteral("itemslb"));
    itemslb->setModel(lines_);
    itemslb->setItemDelegate(new ItemColumnsDelegate(itemslb));
    itemslb->setItemHeight(context_.itemheight);
    // With a custom menu policy, the handler in CreateMenu can select the row under the pointer
    // before showing PopupMenu1.
    itemslb->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every line has the same height: the list lays out a thousand lines without measuring each.
    itemslb->setUniformItemSizes(true);
    itemslabel->setBuddy(itemslb);

    upbutton = new QToolButton(this);
    upbutton->setArrowType(Qt::UpArrow);
    downbutton = new QToolButton(this);
    downbutton->setArrowType(Qt::DownArrow);
    for (QToolButton *arrow : {upbutton, downbutton}) {
        arrow->setToolTip(QStringLiteral("Move item up or down the list"));
        // StrongFocus lets the arrows take focus by Tab and by click, so they join the tab order
        // set below.
        arrow->setFocusPolicy(Qt::StrongFocus);
        arrow->resize(24, 26);
    }
    // The arrows have no text, so these names are what a screen reader says for them.
    upbutton->setAccessibleName(QStringLiteral("Move item up"));
    downbutton->setAccessibleName(QStringLiteral("Move item down"));

    addbutton = Button(this, QStringLiteral("&Add"), QStringLiteral("Add a backup item to this group"));
    itemeditbutton = Button(this, QStringLiteral("&Edit"), QStringLiteral("Edit this item"));
    movebutton = Button(this, QStringLiteral("&Move"), QStringLiteral("Move item to another group"));
    copybutton = Button(this, QStringLiteral("&Copy"), QStringLiteral("Copy item to another group"));
    deletebutton = Button(this, QStringLiteral("&Delete"), QStringLiteral("Delete this item"));
    copysyncsettingsbutton = Button(this, QStringLiteral("-C-"));
    copysyncsettingsbutton->resize(44, 26);
    pausebutton = Button(this, QStringLiteral("&Pause"));
    stopbutton = Button(this, QStringLiteral("&Stop"));
    okbutton = Button(this, QStringLiteral("&Ok"));
    cancelbutton = Button(this, QStringLiteral("&Cancel"));
    okbutton->setDefault(true);

    // Timer1 is single-shot and is started only once, from the first showEvent. Its 50 ms delay
    // lets the window appear before the item editor of a new group opens above it.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(50);

    const QList<QWidget *> order = {
        nameedit,       itemslb,    upbutton,   downbutton,   addbutton,
        itemeditbutton, movebutton, copybutton, deletebutton, copysyncsettingsbutton,
        pausebutton,    stopbutton, okbutton,   cancelbutton};
    // Each widget is chained to the next, from nameedit through to cancelbutton.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(addbutton, &QPushButton::clicked, this, &Teditform::addbuttonClick);
    connect(itemeditbutton, &QPushButton::clicked, this, &Teditform::itemeditbuttonClick);
    connect(deletebutton, &QPushButton::clicked, this, &Teditform::deletebuttonClick);
    connect(movebutton, &QPushButton::clicked, this, [this] { MoveOrCopyClick(false); });
    connect(copybutton, &QPushButton::clicked, this, [this] { MoveOrCopyClick(true); });
    connect(copysyncsettingsbutton, &QPushButton::clicked, this, &Teditform::copysyncsettingsbuttonClick);
    connect(upbutton, &QToolButton::clicked, this, [this] { UpDownClick(true); });
    connect(downbutton, &QToolButton::clicked, this, [this] { UpDownClick(false); });
    // Pause and Stop only forward to the context; when a callback is null, its button does
    // nothing.
    connect(pausebutton, &QPushButton::clicked, this, [this] {
        if (context_.pause)
            context_.pause();
    });
    connect(stopbutton, &QPushButton::clicked, this, [this] {
        if (context_.stop)
            context_.stop();
    });
    connect(okbutton, &QPushButton::clicked, this, &Teditform::okbuttonClick);
    connect(cancelbutton, &QPushButton::clicked, this, &Teditform::cancelbuttonClick);
    // A double-click edits the current line, as the Edit button does.
    connect(itemslb, &QAbstractItemView::doubleClicked, this, [this] { itemeditbuttonClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        // For an existing group the timeout does nothing; for a new group the first item is asked
        // for at once.
        if (!context_.editingexistinggroup)
            EditItem(false);
    });
    // This call comes after every setBuddy above, so nameedit and itemslb get names. fromlabel and
    // tolabel have no buddy.
    NameControlsForScreenReaders(this);
    // "-C-" says nothing read out; the name says what it does, the description says it in full.
    copysyncsettingsbutton->setAccessibleName(QStringLiteral("Copy the first item's propagation setting"));
    copysyncsettingsbutton->setAccessibleDescription(QStringLiteral(
        "Copy the \"propagate deletions\" settings of the first item to all the items in this group."));
}

void Teditform::CreateMenu()
{
    PopupMenu1 = new QMenu(this);
    // Each action's pointer is kept as a public field next to its menu entry.
    Edititem1 = PopupMenu1->addAction(QStringLiteral("Edit item"));
    PopupMenu1->addSeparator();
    Deleteitem1 = PopupMenu1->addAction(QStringLiteral("Delete item"));
    PopupMenu1->addSeparator();
    Runthisbackupitemnow1 = PopupMenu1->addAction(QStringLiteral("Run this backup item now"));
    Previewthisbackupitem1 = PopupMenu1->addAction(QStringLiteral("Preview this backup item"));
    Previewthisbackupitem1->setToolTip(
        QStringLiteral("Show what a run would copy and delete, changing nothing"));
    Backuptoarchive1 = PopupMenu1->addAction(QStringLiteral("Backup to archive"));
    PopupMenu1->addSeparator();
    Runthisbackupitemnowwithsynch1 =
        PopupMenu1->addAction(QStringLiteral("Run this backup item now, with synchronizing"));
    Runthisbackupitemnowwithsynch1->setToolTip(QStringLiteral("Backup and synchronize deletions"));
    PopupMenu1->addSeparator();
    Runthisbackupitemnowwithtimestamp1 =
        PopupMenu1->addAction(QStringLiteral("Run this backup item now, with timestamp and plain copy"));
    PopupMenu1->addSeparator();
    Duplicateitem1 = PopupMenu1->addAction(QStringLiteral("Duplicate item"));
    PopupMenu1->addSeparator();
    Movetogroup1 = PopupMenu1->addAction(QStringLiteral("Move to group . . ."));
    Copytogroup1 = PopupMenu1->addAction(QStringLiteral("Copy to group . . ."));
    // QMenu shows action tooltips only when this is turned on.
    PopupMenu1->setToolTipsVisible(true);

    connect(Edititem1, &QAction::triggered, this, &Teditform::itemeditbuttonClick);
    connect(Deleteitem1, &QAction::triggered, this, &Teditform::deletebuttonClick);
    // The tag tells the run how to go: 1 runs the item as set, 2 forces synchronizing, 3 forces a
    // timestamp and a plain copy.
    connect(Runthisbackupitemnow1, &QAction::triggered, this, [this] { Runthisbackupitemnow1Click(1); });
    connect(Previewthisbackupitem1, &QAction::triggered, this, &Teditform::Previewthisbackupitem1Click);
    connect(Runthisbackupitemnowwithsynch1, &QAction::triggered, this,
            [this] { Runthisbackupitemnow1Click(2); });
    connect(Runthisbackupitemnowwithtimestamp1, &QAction::triggered, this,
            [this] { Runthisbackupitemnow1Click(3); });
    connect(Backuptoarchive1, &QAction::triggered, this, &Teditform::Backuptoarchive1Click);
    connect(Duplicateitem1, &QAction::triggered, this, &Teditform::Duplicateitem1Click);
    connect(Movetogroup1, &QAction::triggered, this, [this] { MoveOrCopyClick(false); });
    connect(Copytogroup1, &QAction::triggered, this, [this] { MoveOrCopyClick(true); });
    connect(itemslb, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // The right button (or the menu key) selects the line under it and opens the menu there.
        if (const int row = itemslb->rowAt(position); row >= 0)
            itemslb->setCurrentRow(row);
        // The position arrives in viewport coordinates, so it is mapped from the viewport rather
        // than from the list.
        PopupMenu1->popup(itemslb->viewport()->mapToGlobal(position));
    });
}

// Every control is placed from the window's current size. At 1000 by 603 the list is 810 by 511
// and the buttons stand at x 870.
void Teditform::PlaceControls()
{
    const int buttonLeft = width() - kButtonColumnWidth + (kButtonColumnWidth - kButtonWidth) / 2;
    const int listWidth = width() - kListLeft - kButtonColumnWidth;
    const int listHeight = height() - kListTop - kBottomMargin;
    // qMax keeps the list's size from going negative.
    itemslb->setGeometry(kListLeft, kListTop, qMax(0, listWidth), qMax(0, listHeight));
    itemslabel->move(kListLeft, kListTop - itemslabel->height() - 4);
    // The headings stand over the drawn columns (the check box is about 24 pixels wide).
    const int textLeft = kListLeft + 24;
    // The heading positions come from the same delegate formulas that draw the columns, so
    // headings and columns stay aligned.
    fromlabel->move(ItemColumnsDelegate::SecondColumn(textLeft, listWidth), itemslabel->y());
    tolabel->move(ItemColumnsDelegate::ThirdColumn(textLeft, listWidth), itemslabel->y());
    // The two arrows straddle the list's vertical middle. With a list height of 511, the middle is
    // 331, so Up starts at y 305 and Down at y 331.
    upbutton->move(8, kListTop + listHeight / 2 - upbutton->height());
    downbutton->move(8, kListTop + listHeight / 2);

    // The upper stack is laid out top-down: Add at 76 and Edit at 116, then after a 12-pixel gap
    // Move at 168 and Copy at 208, Delete at 260, and the -C- button at 312.
    int top = kListTop;
    for (QPushButton *button : {addbutton, itemeditbutton}) {
        button->move(buttonLeft, top);
        top += 40;
    }
    top += 12;
    for (QPushButton *button : {movebutton, copybutton}) {
        button->move(buttonLeft, top);
        top += 40;
    }
    top += 12;
    deletebutton->move(buttonLeft, top);
    top += 52;
    copysyncsettingsbutton->move(buttonLeft, top);
    // The lower stack is laid out bottom-up from the margin. At height 603: Cancel at 557, Ok at
    // 517, Stop at 453 and Pause at 413; the 64-pixel step leaves a gap above Ok.
    const int bottom = height() - kBottomMargin;
    cancelbutton->move(buttonLeft, bottom - cancelbutton->height());
    okbutton->move(buttonLeft, cancelbutton->y() - 40);
    stopbutton->move(buttonLeft, okbutton->y() - 64);
    pausebutton->move(buttonLeft, stopbutton->y() - 40);
}

void Teditform::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    PlaceControls();
    // The viewport is repainted because the delegate's columns depend on the list width.
    itemslb->viewport()->update();
}

void Teditform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    itemslb->SetHorizontalScrollBar();
    Activated();
    // Only the first show starts the timer, so showing the window again does not reopen the item
    // editor.
    if (!timerdone_) {
        timerdone_ = true;
        Timer1->start();
    }
}

void Teditform::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Activated runs each time the window becomes active again, for example when a window above it
    // closes.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activated();
    if (event->type() == QEvent::FontChange) {
        // The caller sets the font size after building the window: the captions follow it.
        for (QLabel *label : {namelabel, itemslabel, fromlabel, tolabel})
            label->adjustSize();
        // The name box follows the label's new width.
        nameedit->move(kListLeft + namelabel->width() + 8, nameedit->y());
        PlaceControls();
    }
}

// Activated is called from showEvent and on every activation.
void Teditform::Activated()
{
    // The Pause button belongs to a run started here; while it goes on, coming back from the pause
    // window must leave it to the user.
    if (!context_.run || !context_.run->backingup)
        pausebutton->hide();
    // Only x changes: the window moves left just enough to keep its right edge on screen.
    move(widgets::LeftKeepingRightEdgeOnScreen(this, x(), frameGeometry().width()), y());
    // Once: coming back from the item editor or a question must not move the selection.
    if (inititem > 0 && inititem <= itemslb->count())
        itemslb->setCurrentRow(inititem - 1);
    inititem = -1;
}

void Teditform::ShowGroup(const tbackupgroup &group)
{
    // The first record of a group is its title and the items are the rest. The size test keeps
    // begin() + 1 off an empty group; with one record, the list is empty.
    lines_->SetItems(tbackupgroup(group.size() > 1 ? group.begin() + 1 : group.end(), group.end()));
    // An empty group leaves an empty name box.
    nameedit->setText(group.empty() ? QString() : OneLineText(group.front().title));
    if (itemslb->count() > 0)
        itemslb->setCurrentRow(0);
}

bool Teditform::RefusedDuringRun()
{
    // Any one of three things refuses the command: a run, an item run from this editor, or a modal
    // window above this one.
    if ((context_.run && context_.run->backingup) || runningitem_ || widgets::ModalWindowAbove(this)) {
        if (context_.beep)
            context_.beep();
        return true;
    }
    return false;
}

const tbackupgroup &Teditform::workingitems() const
{
    return lines_->Items();
}

// The name goes through OneLineText; every other field of the title record keeps its default.
tbackupgroup Teditform::Result() const
{
    titemrecord title;
    title.title = OneLineText(nameedit->text());
    tbackupgroup group{title};
    group.insert(group.end(), lines_->Items().begin(), lines_->Items().end());
    return group;
}

bool Teditform::OkAction()
{
    titemrecord title;
    title.title = OneLineText(nameedit->text());
    // A name that FirstUnkeptText flags is reported, and focus goes back to the box without asking
    // any more questions.
    if (const std::optional<UnkeptText> unkept = FirstUnkeptText(title)) {
        ShowInformation(UnkeptTextMessage(*unkept, QStringLiteral("group name")));
        nameedit->setFocus();
        return false;
    }
    // After trimming, a name of blanks counts as unnamed.
    const QString name = TrimmedText(nameedit->text());
    // Each question's No returns false, so the window stays open for the user to fix it.
    if ((name.isEmpty() || name == UnnamedGroup()) &&
        !AskVerify(QStringLiteral("The group is unnamed.\r\rAre you sure you want to proceed?")))
        return false;
    if (lines_->Items().empty() &&
        !AskVerify(QStringLiteral("The group contains no entries.\r\rAre you sure you want to proceed?")))
        return false;
    // changed_ is cleared so that a later close does not ask about keeping changes again.
    changed_ = false;
    return true;
}

void Teditform::okbuttonClick()
{
    if (RefusedDuringRun())
        return;
    if (OkAction())
        done(QDialog::Accepted);
}

void Teditform::CloseAfterQuery()
{
    // When nothing changed, or the answer is No, the window closes as Rejected and the edits are
    // dropped.
    if (changed_ && AskVerify(QStringLiteral("Items have been changed. Do you want to keep the changes?"))) {
        // No to the Ok action's own question means "take me back to fix it": the window stays open.
        if (OkAction())
            done(QDialog::Accepted);
        return;
    }
    done(QDialog::Rejected);
}

void Teditform::cancelbuttonClick()
{
    if (RefusedDuringRun())
        return;
    CloseAfterQuery();
}

void Teditform::reject()
{
    // Escape is Cancel.
    cancelbuttonClick();
}

void Teditform::closeEvent(QCloseEvent *event)
{
    // The close box never closes the window under a run started here: the run still works on
    // workingitems.
    event->ignore();
    // Closing, when allowed, happens through done() in CloseAfterQuery, just as for Cancel.
    if (RefusedDuringRun())
        return;
    CloseAfterQuery();
}

} // namespace tessel::dialogs
