/*
 * Keeps the settings of a help window and makes, shows and forgets that window. Text or HTML given
 * before a window exists is held in FText and FHTML and passed on by CreateHelpDialog, which also
 * copies size, place, font and the other options into the new window and connects its closed,
 * shown and destroyed signals. Execute creates the window when needed, brings a visible one
 * forward, or shows it modally or not and jumps to the topic. DialogClosed records where the
 * window stood and, while FFreeOnCloseDialog is set, schedules its deletion so the next Execute
 * builds a fresh one.
 */
#include "help/viewer/help_component.h"

#include "common/messages.h"
#include "help/viewer/help_display.h"
#include "widgets/form_placement.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>

namespace tessel::help {

TkxHelpDialog::TkxHelpDialog(QObject *parent)
    : QObject(parent)
    , Font(QStringLiteral("Tahoma"), 10)
{
    widgets::UseCalibri(Font);
    // Whatever UseCalibri did, the family and size are then set directly.
    Font.setFamily(QStringLiteral("Calibri"));
    Font.setPointSize(12);
    FontSize = Font.pointSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Centres the default 700 by 600 window: on a 1920 by 1080 screen it starts at 610, 240.
        FormLeft = screen->geometry().width() / 2 - 350;
        FormTop = screen->geometry().height() / 2 - 300;
    }
}

TkxHelpDialog::~TkxHelpDialog()
{
    // With no window, data() is null and nothing is deleted.
    delete helpDialog_.data();
}

void TkxHelpDialog::SetTitle(const QString &title)
{
    Title = title;
    if (Thelpdialog *window = HelpDialog())
        window->SetTitle(title);
}

void TkxHelpDialog::SetHTMLFileName(const QString &fileName)
{
    HTMLFileName = fileName;
    if (Thelpdialog *window = HelpDialog())
        window->SetHTMLFileName(fileName);
}

void TkxHelpDialog::SetHTML(const QString &html)
{
    // With a window the HTML goes straight in and FHTML is left as it was.
    if (Thelpdialog *window = HelpDialog())
        window->SetHTML(html);
    else
        FHTML = html;
}

QString TkxHelpDialog::HTML() const
{
    if (Thelpdialog *window = HelpDialog())
        return window->Text();
    return FHTML;
}

void TkxHelpDialog::SetText(const QString &text)
{
    if (Thelpdialog *window = HelpDialog())
        window->SetText(text);
    else
        FText = text;
}

bool TkxHelpDialog::IsEmpty() const
{
    const Thelpdialog *window = HelpDialog();
    // No window, or text that is only whitespace, counts as empty.
    return !window || window->Text().trimmed().isEmpty();
}

void TkxHelpDialog::CreateHelpDialog()
{
    FDialogDestroyed = false;
    if (HelpDialogCreated())
        return;
    auto *window = new Thelpdialog(nullptr);
    // Help stays open beside the program's window but never keeps the program running once that closes.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    helpDialog_ = window;
    // Sized before placing, so centring works from the final size.
    window->resize(FormWidth, FormHeight);
    if (PositionCentered)
        widgets::CenterFormOnScreen(window);
    else
        window->move(FormLeft, FormTop);
    // Maximizing after the move keeps the stored place for when the window is restored.
    if (Maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    if (ContentsHorzScrollbar)
        window->SetContentsHorzScrollbar();
    window->SetSizeGrip(SizeGrip);
    window->SetTitle(Title);
    window->SetRefreshing(Refreshing);
    window->SetClearOnCloseDialog(FClearOnClose);
    THelpDisplay *display = window->HelpDisplay;
    QFont font = Font;
    // FontSize overrides the size in Font.
    font.setPointSize(FontSize);
    display->setFont(font);
    display->document()->setDefaultFont(font);
    // Each held text is cleared once handed over, so a later window does not show it again.
    if (!FText.isEmpty()) {
        window->SetText(FText);
        FText.clear();
    }
    if (!FHTML.isEmpty()) {
        window->SetHTML(FHTML);
        FHTML.clear();
    }
    window->SetAllowCopy(AllowCopy);
    connect(window, &QObject::destroyed, this, [this] { FDialogDestroyed = true; });
    connect(window, &Thelpdialog::Closed, this, &TkxHelpDialog::DialogClosed);
    connect(window, &Thelpdialog::Shown, this, &TkxHelpDialog::DialogShown);
}

void TkxHelpDialog::DialogClosed(Thelpdialog *window)
{
    // A maximized window's geometry is not kept, so the normal place survives; afterwards the next
    // window opens at FormLeft and FormTop instead of centred.
    if (!window->isMaximized()) {
        FormLeft = window->x();
        FormTop = window->y();
        FormWidth = window->width();
        FormHeight = window->height();
        PositionCentered = false;
    }
    Maximized = window->isMaximized();
    emit OnClose(window);
    // The comparison keeps an older window closing from dropping the current one.
    if (FFreeOnCloseDialog && window == helpDialog_) {
        helpDialog_ = nullptr; // the next Execute makes a fresh window
        window->deleteLater();
    }
}

void TkxHelpDialog::DialogShown()
{
    if (Thelpdialog *window = HelpDialog()) {
        QPalette list = window->contentslb->palette();
        // The contents list takes the help display's background.
        list.setColor(QPalette::Base, window->HelpDisplay->palette().color(QPalette::Base));
        window->contentslb->setPalette(list);
    }
    emit OnShow(this);
}

void TkxHelpDialog::JumpToTopicOrDefault(const QString &topic)
{
    Thelpdialog *window = HelpDialog();
    if (!window)
        return;
    // An empty topic falls back to JumpTo; when both are empty nothing is looked up.
    const QString wanted = !topic.isEmpty() ? topic : JumpTo;
    if (!wanted.isEmpty() && !window->JumpToContentItem(wanted))
        ShowInformation(QStringLiteral("Topic not found"));
}

bool TkxHelpDialog::Execute(const QString &rawTopic)
{
    const QString topic = rawTopic.trimmed();
    if (!HelpDialogCreated())
        CreateHelpDialog();
    QPointer<Thelpdialog> window = HelpDialog();
    if (!window)
        return false;
    window->SetSizeGrip(SizeGrip);
    if (!HTMLFileName.isEmpty()) {
        window->SetHTMLFileName(HTMLFileName);
        if (ReloadText)
            window->SetHTML(QStringLiteral("<html></html>"));
    }
    window->SetShowAboutButton(ShowAboutButton);

    if (window->isVisible()) {
        // A window already on screen is restored, raised and focused; false tells the caller
        // nothing was newly shown.
        if (window->isMinimized() || window->isMaximized())
            window->showNormal();
        window->raise();
        window->activateWindow();
        if (window->contentslb->isVisible())
            window->contentslb->setFocus();
        if (!ManualScale)
            JumpToTopicOrDefault(topic);
        return false;
    }

    // A scroll line remembered from earlier is applied before showing.
    if (FScrollLine != 0)
        window->ScrollToLine(FScrollLine);
    window->SetDarkMode(DarkMode);
    THelpDisplay *display = window->HelpDisplay;
    display->SetItalicHeading(ItalicHeading);
    display->SetMargins(LeftMargin, RightMargin);
    display->SetAutoURLs(AutoURLs);
    display->SetAllowCopy(AllowCopy);
    if (!AllowCopy)
        window->copybtn->hide();
    widgets::KeepFormOnScreen(window);
    if (ReloadText)
        SetDefaultWidthAndHeight();
    window->PrepareToShow(ShowModal);
    if (ShowModal) {
        // The jump comes before exec, which blocks; afterwards the window is deleted, the QPointer
        // becomes null and the next call makes a new window.
        JumpToTopicOrDefault(topic);
        window->exec();
        delete window.data();
        return true;
    }
    window->show();
    JumpToTopicOrDefault(topic);
    if (ReloadText) {
        ReloadText = false;
        // Runs only once per ReloadText; the file, when one is named, wins over FHTML.
        if (!window->HTMLFileName().isEmpty()) {
            const QString fileName = window->HTMLFileName();
            window->Clear();
            window->AddHTMLFromFile(fileName, true);
            // The caret goes back to the start of the reloaded page.
            display->setTextCursor(QTextCursor(display->document()));
        } else if (!FHTML.isEmpty()) {
            window->SetHTML(FHTML);
            FHTML.clear();
        }
    }
    return true;
}

bool TkxHelpDialog::ShowHelpTopic(const QString &topic)
{
    const QString trimmed = topic.trimmed();
    // A blank topic returns false without opening anything.
    if (trimmed.isEmpty())
        return false;
    return Execute(trimmed);
}

void TkxHelpDialog::JumpToTopic(const QString &topic)
{
    Thelpdialog *window = HelpDialog();
    if (!window)
        return; // nothing to jump in
    const QString wanted = topic.isEmpty() ? JumpTo : topic;
    // Unlike JumpToTopicOrDefault, an empty JumpTo is still looked up and reported as not found.
    if (!window->JumpToContentItem(wanted))
        ShowInformation(QStringLiteral("Topic not found"));
}

void TkxHelpDialog::ScrollToLine(int line)
{
    if (Thelpdialog *window = HelpDialog())
        window->ScrollToLine(line);
    // Remembered even without a window, so Execute applies it before the next show.
    FScrollLine = line;
}

int TkxHelpDialog::GetScrollLine()
{
    // While a window exists its current line replaces the remembered one.
    if (Thelpdialog *window = HelpDialog())
        FScrollLine = window->GetScrollLine();
    return FScrollLine;
}

void TkxHelpDialog::SetDefaultWidthAndHeight()
{
    // The same values the fields start with.
    FormWidth = 700;
    FormHeight = 600;
}

} // namespace tessel::help
