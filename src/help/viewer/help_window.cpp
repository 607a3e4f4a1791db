/*
 * Builds the help window: a contents list on the left, the help display on the right, navigation,
 * copy, search and close buttons beneath them, and a status bar. Text or markup reaches the
 * display through SetText, SetHTML or AddHTML. UpdateContents then rebuilds the list from the
 * display's contents markers and decides whether the list is shown. An event filter on every child
 * passes keys to HandleKey first, so scrolling, Escape, Enter and the copy restrictions apply
 * whichever control has the focus. A stays-on-top, non-modal help window steps behind any other
 * modal window of the program while that window is open.
 */
#include "help/viewer/help_window.h"

#include "common/messages.h"
#include "help/markup/line_breaks.h"
#include "help/viewer/help_display.h"
#include "widgets/about_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace tessel::help {

namespace {

// Counts the live help windows; the constructor raises it and the destructor lowers it, and
// HelpDialogExists reads it.
int helpWindows = 0;

// Design sizes and places, in pixels.
constexpr int kClientWidth = 673;
constexpr int kClientHeight = 501;
constexpr int kListLeft = 16;
constexpr int kListTop = 22;
constexpr int kListWidth = 153;
constexpr int kDisplayLeft = 184;
constexpr int kButtonGap = 6;

// Makes a flat tool button; the accessible name drops the '&' mnemonic marker, so "Co&py" is read
// out as "Copy".
QToolButton *FlatButton(QWidget *parent, const QString &caption, const QString &hint, QSize size)
{
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAccessibleName(QString(caption).remove(u'&'));
    button->setAutoRaise(true);
    button->resize(size);
    return button;
}

} // namespace

bool HelpDialogExists()
{
    return helpWindows > 0;
}

THelpFindDialog::THelpFindDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Find"));
    auto *label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    findedit = new QLineEdit(this);
    label->setBuddy(findedit);
    matchcasecb = new QCheckBox(QStringLiteral("Match &case"), this);
    wholewordcb = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    findnextbtn = new QPushButton(QStringLiteral("&Find Next"), this);
    cancelbtn = new QPushButton(QStringLiteral("Cancel"), this);
    findnextbtn->setDefault(true);
    auto *fields = new QVBoxLayout;
    auto *what = new QHBoxLayout;
    what->addWidget(label);
    what->addWidget(findedit);
    fields->addLayout(what);
    fields->addWidget(wholewordcb);
    fields->addWidget(matchcasecb);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(findnextbtn);
    buttons->addWidget(cancelbtn);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // FindNext here is the dialog's own signal; the help window connects it to its search, which
    // reads the dialog's fields.
    connect(findnextbtn, &QPushButton::clicked, this, &THelpFindDialog::FindNext);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
}

Thelpdialog::Thelpdialog(QWidget *owner)
    : QDialog(owner)
{
    // CreateControls must run before Clear and FormResize, because both of them use the controls
    // it creates.
    ++helpWindows;
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    setMinimumSize(500, 400);
    resize(kClientWidth, kClientHeight);
    CreateControls();
    Clear();
    FormResize();
}

Thelpdialog::~Thelpdialog()
{
    --helpWindows;
}

void Thelpdialog::CreateControls()
{
    contentslabel = new QLabel(QStringLiteral("Contents:"), this);
    contentslabel->move(kListLeft, 4);
    contentslb = new QListWidget(this);
    contentslb->setGeometry(kListLeft, kListTop, kListWidth, 417);
    contentslb->setFont(QFont(QStringLiteral("Tahoma"), 10));
    contentslb->setAccessibleName(QStringLiteral("Contents"));
    contentslb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentslabel->setBuddy(contentslb);

    HelpDisplay = new THelpDisplay(this);
    HelpDisplay->setGeometry(kDisplayLeft, kListTop, 481, 417);
    HelpDisplay->setAccessibleName(QStringLiteral("Help text"));
    HelpDisplay->SetHideTheCaret(false);

    backbtn = FlatButton(this, QStringLiteral("<"), QStringLiteral("Go back"), {30, 20});
    backbtn->setAccessibleName(QStringLiteral("Go back"));
    Forwardsbtn = FlatButton(this, QStringLiteral(">"), QStringLiteral("Go forwards"), {30, 20});
    Forwardsbtn->setAccessibleName(QStringLiteral("Go forwards"));
    copybtn = FlatButton(this, QStringLiteral("Co&py"), QStringLiteral("Copy displayed text to clipboard"),
                         {51, 23});
    findbtn = FlatButton(this, QStringLiteral("&Search"), QStringLiteral("Search the document"), {57, 23});
    closebtn = new QPushButton(QStringLiteral("&Close"), this);
    closebtn->resize(75, 34);
    // No default button: Enter in the text must not close the window (Escape does). A focused button
    // is pressed by Enter all the same (HandleKey).
    closebtn->setAutoDefault(false);
    aboutbtn = new QPushButton(QStringLiteral("?"), this);
    aboutbtn->setToolTip(QStringLiteral("About this help viewer"));
    aboutbtn->setAccessibleName(QStringLiteral("About this help viewer"));
    aboutbtn->setGeometry(kListLeft, 452, 25, 25);
    aboutbtn->setAutoDefault(false);
    aboutbtn->setVisible(false);
    // The status bar is also where the display shows link targets while the pointer is over a
    // link.
    sb = new QStatusBar(this);
    customGrip_ = new QSizeGrip(this);
    customGrip_->setVisible(false);
    HelpDisplay->SetStatusBar(sb);

    // The find dialog is a child of this window, so the loop below also installs the filter on it;
    // eventFilter therefore has to leave its keys alone.
    HelpFindDialog = new THelpFindDialog(this);
    kxAboutDialog1 = new widgets::TkxAboutDialog(this);
    kxAboutDialog1->Title = QStringLiteral("About this program");
    kxAboutDialog1->ProgramName = QStringLiteral("Quorlan's HTML Help Viewer");
    // A 10 ms single-shot timer that showEvent starts.
    Timer1 = new QTimer(this);
    Timer1->setInterval(10);
    Timer1->setSingleShot(true);

    connect(backbtn, &QToolButton::clicked, HelpDisplay, &THelpDisplay::HistoryGoBack);
    connect(Forwardsbtn, &QToolButton::clicked, HelpDisplay, &THelpDisplay::HistoryGoForwards);
    connect(copybtn, &QToolButton::clicked, this, &Thelpdialog::CopyVisibleText);
    connect(findbtn, &QToolButton::clicked, this, &Thelpdialog::StartFind);
    connect(closebtn, &QPushButton::clicked, this, &QDialog::close);
    connect(aboutbtn, &QPushButton::clicked, this, [this] {
        kxAboutDialog1->VersionString = QStringLiteral("1.2");
        kxAboutDialog1->execute();
    });
    // A click and an activation both jump to the row, so a single click is enough.
    connect(contentslb, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { JumpToContentsRow(contentslb->row(item)); });
    connect(contentslb, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { JumpToContentsRow(contentslb->row(item)); });
    connect(HelpFindDialog, &THelpFindDialog::FindNext, this, [this] {
        FindNext(HelpFindDialog->findedit->text(), HelpFindDialog->matchcasecb->isChecked(),
                 HelpFindDialog->wholewordcb->isChecked());
    });

    // The window sees keys before its controls.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Lays the window out from the display's current left edge. The right margin equals the list's
// left margin, and the list and display run down to just above the close button. For example, at
// 673 wide with the display at 184 and the list at 16, the display is 673 - 184 - 16 = 473 wide
// and ends at 657. The back and forwards buttons sit directly under the display, and the close
// button is right-aligned with it.
void Thelpdialog::FormResize()
{
    const int displayLeft = HelpDisplay->x();
    const int displayWidth = width() - displayLeft - contentslb->x();
    const int statusHeight = sb->sizeHint().height();
    sb->setGeometry(0, height() - statusHeight, width(), statusHeight);
    const int closeTop = sb->y() - closebtn->height() - kButtonGap;
    const int listHeight = closeTop - contentslb->y() - kButtonGap;
    contentslb->resize(contentslb->width(), listHeight);
    HelpDisplay->setGeometry(displayLeft, HelpDisplay->y(), displayWidth, listHeight);
    const int buttonTop = HelpDisplay->y() + listHeight;
    backbtn->move(displayLeft, buttonTop);
    Forwardsbtn->move(backbtn->x() + backbtn->width() + 3, buttonTop);
    copybtn->move(Forwardsbtn->x() + Forwardsbtn->width() + 50, buttonTop);
    findbtn->move(copybtn->x() + copybtn->width() + 14, buttonTop);
    aboutbtn->move(aboutbtn->x(), buttonTop);
    closebtn->move(displayLeft + displayWidth - closebtn->width() + 1, closeTop);
    customGrip_->move(width() - customGrip_->width(), height() - customGrip_->height());
}

void Thelpdialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void Thelpdialog::SetAllowCopy(bool allow)
{
    FAllowCopy = allow;
    HelpDisplay->SetAllowCopy(allow);
    copybtn->setVisible(allow);
}

// Status bar visibility only changes once the window is shown; before that, showEvent applies
// FSizeGrip. The grip flag and the custom grip are set in either case.
void Thelpdialog::SetSizeGrip(TSizeGrip grip)
{
    FSizeGrip = grip;
    if (isVisible())
        sb->setVisible(grip == TSizeGrip::sgStatusBar);
    sb->setSizeGripEnabled(grip == TSizeGrip::sgStatusBar);
    customGrip_->setVisible(grip == TSizeGrip::sgCustom);
}

void Thelpdialog::SetShowAboutButton(bool show)
{
    FShowAboutButton = show;
    aboutbtn->setVisible(show);
}

QString Thelpdialog::Text() const
{
    return HelpDisplay->toPlainText();
}

// The text goes in as plain text with break opportunities added to very long words; the contents
// list is then rebuilt from whatever the display now holds.
void Thelpdialog::SetText(const QString &text)
{
    Clear();
    int unbroken = 0;
    HelpDisplay->setPlainText(WithBreakOpportunities(text, unbroken));
    UpdateContents();
}

void Thelpdialog::LayOutForRendering()
{
    // FormResize runs first, so the display already has the size the window will give it.
    FormResize();
    if (isVisible())
        return;
    // Not shown yet, the display has not been laid out at the size the window already has: rules and
    // pictures sized in percent would be measured against a default viewport. It is laid out now.
    QResizeEvent laidOut(HelpDisplay->size(), QSize());
    QCoreApplication::sendEvent(HelpDisplay, &laidOut);
}

void Thelpdialog::SetHTML(const QString &html)
{
    if (html.isEmpty())
        return;
    LayOutForRendering();
    // Marks that markup has been given, so a later SetHTMLFileName does not load a file over it.
    // Clear resets the mark.
    htmlSet_ = true;
    HelpDisplay->SetHTML(html);
    UpdateContents();
}

void Thelpdialog::SetHTMLFileName(const QString &fileName)
{
    FHTMLFileName = fileName;
    // The name is always stored, but the file is loaded only when no markup has been set and the
    // display is still empty.
    if (fileName.isEmpty() || htmlSet_ || !HelpDisplay->document()->isEmpty())
        return;
    Clear();
    AddHTMLFromFile(fileName, true);
    UpdateContents();
}

void Thelpdialog::SetRefreshing(bool refreshing)
{
    FRefreshing = refreshing;
    HelpDisplay->SetRefreshing(refreshing);
}

void Thelpdialog::ApplyColors(const QColor &window, const QColor &display, const QColor &displayText,
                              const QColor &list, const QColor &listText)
{
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, window);
    setPalette(windowPalette);
    QPalette displayPalette = HelpDisplay->palette();
    displayPalette.setColor(QPalette::Base, display);
    displayPalette.setColor(QPalette::Text, displayText);
    HelpDisplay->setPalette(displayPalette);
    QPalette listPalette = contentslb->palette();
    listPalette.setColor(QPalette::Base, list);
    listPalette.setColor(QPalette::Text, listText);
    contentslb->setPalette(listPalette);
}

void Thelpdialog::SetDarkMode(bool on)
{
    FDarkMode = on;
    const QPalette system = QApplication::palette();
    if (on)
        ApplyColors(QColor(0x22, 0x22, 0x22), QColor(0x22, 0x22, 0x22), QColor(0x80, 0x80, 0x80),
                    QColor(0x22, 0x22, 0x22), Qt::white);
    else
        ApplyColors(system.color(QPalette::Button), system.color(QPalette::Base),
                    system.color(QPalette::Text), system.color(QPalette::Base), system.color(QPalette::Text));
}

void Thelpdialog::SetContentsHorzScrollbar()
{
    contentslb->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// While the window is hidden, the line reads as 0 and ScrollToLine does nothing.
int Thelpdialog::GetScrollLine() const
{
    return isVisible() ? HelpDisplay->GetScrollLine() : 0;
}

void Thelpdialog::ScrollToLine(int line)
{
    if (isVisible())
        HelpDisplay->ScrollToLine(line);
}

bool Thelpdialog::AddHTMLFromFile(const QString &fileName, bool clearing)
{
    LayOutForRendering();
    const bool loaded = HelpDisplay->LoadHTMLFromFile(fileName, clearing);
    if (loaded)
        UpdateContents();
    return loaded;
}

void Thelpdialog::AddHTML(const QString &html, bool clearing)
{
    LayOutForRendering();
    HelpDisplay->InputHTML(html, clearing, QString());
    UpdateContents();
}

void Thelpdialog::AddContentsMarker(const QString &label)
{
    HelpDisplay->AddContentsMarker(label);
    UpdateContents();
}

// Each list item stores its character position under Qt::UserRole for the jump functions.
// FormResize keeps the display's left edge as it finds it, so it is the left edge set here that
// moves the display beside the list (16 + 153 + 15 = 184) or out to the list's own left edge once
// the list is hidden.
void Thelpdialog::UpdateContents()
{
    HelpDisplay->UpdateContents();
    const QList<TContentsEntry> &contents = HelpDisplay->Contents();
    contentslb->clear();
    if (!contents.isEmpty()) {
        for (const TContentsEntry &entry : contents) {
            auto *item = new QListWidgetItem(entry.label, contentslb);
            item->setData(Qt::UserRole, entry.position);
            // Row height is the list font's point size plus 10 pixels.
            item->setSizeHint(QSize(0, contentslb->font().pointSize() + 10));
        }
        const int left = contentslb->x() + contentslb->width() + 15;
        HelpDisplay->setGeometry(left, HelpDisplay->y(), width() - left - 15, HelpDisplay->height());
        contentslb->show();
        contentslabel->show();
    } else {
        contentslb->hide();
        contentslabel->hide();
        const int left = contentslb->x();
        HelpDisplay->setGeometry(left, HelpDisplay->y(), width() - 2 * left, HelpDisplay->height());
    }
    FormResize();
}

void Thelpdialog::Clear()
{
    contentslb->clear();
    HelpDisplay->Clear();
    htmlSet_ = false;
}

// Puts the caret at the entry's position and records the position in the jump history before
// scrolling, so Back returns here; the scroll itself leaves the caret where it is. Rows that do
// not exist, such as -1 when nothing is selected, are ignored.
void Thelpdialog::JumpToContentsRow(int row)
{
    QListWidgetItem *item = contentslb->item(row);
    if (!item)
        return;
    const int position = item->data(Qt::UserRole).toInt();
    QTextCursor caret(HelpDisplay->document());
    caret.setPosition(position);
    HelpDisplay->setTextCursor(caret);
    HelpDisplay->History().Add(position);
    HelpDisplay->ScrollPositionToTop(position, false, 0);
}

// Matches labels without regard to case or surrounding spaces, and the first match wins. For
// example, " intro " finds a row labelled "Intro". Unlike JumpToContentsRow, this selects the row
// and lets the scroll move the caret.
bool Thelpdialog::JumpToContentItem(const QString &item)
{
    const QString wanted = item.trimmed().toUpper();
    for (int row = 0; row < contentslb->count(); ++row) {
        if (contentslb->item(row)->text().trimmed().toUpper() != wanted)
            continue;
        contentslb->setCurrentRow(row);
        const int position = contentslb->item(row)->data(Qt::UserRole).toInt();
        HelpDisplay->History().Add(position);
        HelpDisplay->ScrollPositionToTop(position, true, 0);
        return true;
    }
    return false;
}

void Thelpdialog::CopyVisibleText()
{
    const QString text = HelpDisplay->VisibleText();
    // Whitespace-only text leaves the clipboard as it was.
    if (!text.trimmed().isEmpty())
        QApplication::clipboard()->setText(text);
}

void Thelpdialog::StartFind()
{
    // Resets the hit count and remembers the caret, so that declining to start again puts the
    // caret back where the search began.
    numfindfound = 0;
    startingpos = HelpDisplay->textCursor().position();
    HelpFindDialog->show();
    HelpFindDialog->raise();
    HelpFindDialog->activateWindow();
    HelpFindDialog->findedit->setFocus();
}

void Thelpdialog::FindNext(const QString &text, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    const QTextCursor selection = HelpDisplay->textCursor();
    // The search goes on from the end of the current selection. With no selection it starts from
    // the top of the document, not from the caret.
    const int start = selection.hasSelection() ? selection.selectionEnd() : 0;
    const QTextCursor found = HelpDisplay->document()->find(text, start, flags);
    if (!found.isNull()) {
        ++numfindfound;
        Ftext = found.selectedText();
        HelpDisplay->setTextCursor(found);
        HelpDisplay->ensureCursorVisible();
        return;
    }
    Ftext.clear();
    // A wrap-around is offered only after at least one hit. The repeated call starts from the top
    // with the count at zero, so if the text is still absent it ends in "Could not find" rather
    // than asking again.
    if (numfindfound > 0) {
        if (AskVerify(QStringLiteral("Item not found. Start again at the beginning?"))) {
            HelpDisplay->setTextCursor(QTextCursor(HelpDisplay->document()));
            numfindfound = 0;
            FindNext(text, matchCase, wholeWord);
        } else {
            HelpFindDialog->hide();
            QTextCursor back(HelpDisplay->document());
            // Clamped to the last valid position in case the text has become shorter since the
            // search began.
            back.setPosition(std::min(startingpos, HelpDisplay->document()->characterCount() - 1));
            HelpDisplay->setTextCursor(back);
        }
        return;
    }
    ShowInformation(QStringLiteral("Could not find \"") + text + u'"');
}

bool Thelpdialog::HandleKey(QKeyEvent *event)
{
    // Only Shift, Control and Alt count, so other modifiers, such as the keypad flag, do not stop
    // a key from being handled.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (modifiers == Qt::NoModifier) {
        // The values are ScrollCommand codes: 2 page up, 3 page down, 0 line up, 1 line down.
        static const QHash<int, int> scrolls = {
            {Qt::Key_PageUp, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_Up, 0}, {Qt::Key_Down, 1}};
        const auto scroll = scrolls.constFind(key);
        if (scroll != scrolls.constEnd()) {
            HelpDisplay->ScrollCommand(*scroll);
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        // Enter presses the button that has the focus; in the text it does nothing (the window has no
        // default button, so Enter can never close it by surprise).
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && button->isVisible())
                button->animateClick();
            return true;
        }
        return false;
    }
    if (modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_Home || key == Qt::Key_End) {
            HelpDisplay->ScrollCommand(key == Qt::Key_Home ? 4 : 5);
            return true;
        }
        if (key == Qt::Key_F) {
            StartFind();
            return true;
        }
        // When copying is not allowed, Ctrl+C, Ctrl+A and Ctrl+X empty the clipboard and drop the
        // selection; only Ctrl+X does so without a message.
        if ((key == Qt::Key_C || key == Qt::Key_A || key == Qt::Key_X) && !FAllowCopy) {
            if (key != Qt::Key_X)
                ShowInformation(QStringLiteral("Sorry, copying text not enabled."));
            QApplication::clipboard()->clear();
            QTextCursor caret = HelpDisplay->textCursor();
            caret.clearSelection();
            HelpDisplay->setTextCursor(caret);
            return true;
        }
        return false;
    }
    // Shift+Up and Shift+Down are swallowed when copying is not allowed, so the keyboard cannot
    // extend a selection.
    if (modifiers == Qt::ShiftModifier && (key == Qt::Key_Up || key == Qt::Key_Down))
        return !FAllowCopy;
    return false;
}

bool Thelpdialog::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the contents list moves its selection without jumping.
    if (event->type() == QEvent::Wheel && watched == contentslb->viewport()) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        contentslb->setFocus();
        // Scrolling down, or a zero delta, selects the next row and scrolling up the previous one;
        // with no current row (-1), scrolling down selects row 0. The event is consumed even at
        // either end of the list, so the list never scrolls on its own.
        const int row = contentslb->currentRow() + (delta <= 0 ? 1 : -1);
        if (row >= 0 && row < contentslb->count())
            contentslb->setCurrentRow(row);
        return true;
    }
    // Keys typed in the find dialog or its children are left to the dialog, so Enter, Escape and
    // the arrows work there as usual.
    if (event->type() == QEvent::KeyPress && watched != HelpFindDialog &&
        !HelpFindDialog->isAncestorOf(qobject_cast<QWidget *>(watched))) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter in the contents list jumps; elsewhere it belongs to the control.
        if (watched == contentslb && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            JumpToContentsRow(contentslb->currentRow());
            return true;
        }
        if (HandleKey(key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Thelpdialog::mousePressEvent(QMouseEvent *event)
{
    // A click on the window's background gives the focus to the contents list when it is shown.
    if (contentslb->isVisible())
        contentslb->setFocus();
    QDialog::mousePressEvent(event);
}

void Thelpdialog::keyPressEvent(QKeyEvent *event)
{
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}

bool Thelpdialog::event(QEvent *event)
{
    if (event->type() == QEvent::WindowBlocked)
        StepBackForModalWindow(true);
    else if (event->type() == QEvent::WindowUnblocked)
        StepBackForModalWindow(false);
    return QDialog::event(event);
}

void Thelpdialog::StepBackForModalWindow(bool blocked)
{
    QWindow *window = windowHandle();
    // Only a help window shown non-modally and kept on top takes part. The widget's flag, set by
    // PrepareToShow, makes that choice; only the native window's flag is switched here, and on
    // unblock it is turned back on.
    if (!window || ShowingModally || !windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    if (!blocked) {
        window->setFlag(Qt::WindowStaysOnTopHint, true);
        return;
    }
    // A question of the help window's own belongs to it and stands over it anyway.
    QWindow *modal = QGuiApplication::modalWindow();
    if (!modal || window->isAncestorOf(modal, QWindow::IncludeTransients))
        return;
    // Any other modal window of the program (the results of a run, a question, an editor) must not
    // open unseen behind help, with the program seemingly frozen: help gives up its place on top and
    // goes behind, until that window is gone.
    window->setFlag(Qt::WindowStaysOnTopHint, false);
    window->lower();
    modal->raise();
    modal->requestActivate();
}

// Non-modal help stays on top and modal help does not. Changing window flags hides a widget that
// is already shown, so this belongs before show.
void Thelpdialog::PrepareToShow(bool modal)
{
    ShowingModally = modal;
    setWindowFlag(Qt::WindowStaysOnTopHint, !modal);
    setWindowTitle(Ftitle);
}

void Thelpdialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts with the caret at the top of the text.
    HelpDisplay->setTextCursor(QTextCursor(HelpDisplay->document()));
    emit Shown();
    aboutbtn->setVisible(FShowAboutButton);
    sb->setVisible(FSizeGrip == TSizeGrip::sgStatusBar);
    customGrip_->setVisible(FSizeGrip == TSizeGrip::sgCustom);
    setWindowTitle(Ftitle);
    Timer1->start();
}

void Thelpdialog::closeEvent(QCloseEvent *event)
{
    if (FClearOnClose)
        Clear();
    QDialog::closeEvent(event);
    // Closed is emitted after the base handling, and after the optional Clear, so receivers see
    // the window already cleared.
    emit Closed(this);
}

} // namespace tessel::help
