#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSizeGrip;
class QStatusBar;
class QTimer;
class QToolButton;

namespace tessel::widgets {
class TkxAboutDialog;
}

// The window in which help is read: the contents list on the left, the help display filling the rest,
// Back and Forwards through the jump history, Copy (the displayed lines) and Search, Close, and a status
// bar showing the link under the pointer. The help dialog component makes, fills and shows it.
namespace tessel::help {

class THelpDisplay;

enum class TSizeGrip { sgNone, sgStatusBar, sgCustom };

// True from a help window's creation to its destruction.
bool HelpDialogExists();

// The search box: the text, whether case and whole words must match, Find Next and Cancel.
class THelpFindDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit THelpFindDialog(QWidget *parent);

    QLineEdit *findedit = nullptr;
    QCheckBox *matchcasecb = nullptr;
    QCheckBox *wholewordcb = nullptr;
    QPushButton *findnextbtn = nullptr;
    QPushButton *cancelbtn = nullptr;

signals:
    void FindNext();
};

class Thelpdialog final : public QDialog
{
    Q_OBJECT
public:
    explicit Thelpdialog(QWidget *owner = nullptr);
    ~Thelpdialog() override;

    QLabel *contentslabel = nullptr;
    QListWidget *contentslb = nullptr;
    THelpDisplay *HelpDisplay = nullptr;
    QToolButton *backbtn = nullptr;
    QToolButton *Forwardsbtn = nullptr;
    QToolButton *copybtn = nullptr;
    QToolButton *findbtn = nullptr;
    QPushButton *closebtn = nullptr;
    QPushButton *aboutbtn = nullptr;
    QStatusBar *sb = nullptr;
    THelpFindDialog *HelpFindDialog = nullptr;
    widgets::TkxAboutDialog *kxAboutDialog1 = nullptr;
    QTimer *Timer1 = nullptr;

    bool AllowCopy() const { return FAllowCopy; }
    void SetAllowCopy(bool allow);
    TSizeGrip SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(TSizeGrip grip);
    QString Title() const { return Ftitle; }
    void SetTitle(const QString &title) { Ftitle = title; }
    QString Text() const;
    void SetText(const QString &text);
    QString HTML() const { return FHTML; }
    void SetHTML(const QString &html);
    QString HTMLFileName() const { return FHTMLFileName; }
    void SetHTMLFileName(const QString &fileName);
    bool Refreshing() const { return FRefreshing; }
    void SetRefreshing(bool refreshing);
    bool DarkMode() const { return FDarkMode; }
    void SetDarkMode(bool on);
    bool ClearOnCloseDialog() const { return FClearOnClose; }
    void SetClearOnCloseDialog(bool clear) { FClearOnClose = clear; }
    bool ShowAboutButton() const { return FShowAboutButton; }
    void SetShowAboutButton(bool show);
    void SetContentsHorzScrollbar();

    int GetScrollLine() const;
    void ScrollToLine(int line);
    bool AddHTMLFromFile(const QString &fileName, bool clearing);
    void AddHTML(const QString &html, bool clearing);
    void AddContentsMarker(const QString &label);
    bool JumpToContentItem(const QString &item);
    void UpdateContents();
    void Clear();

    // The buttons' and the search box's work, for the buttons and for tests.
    void CopyVisibleText();
    void StartFind();
    void FindNext(const QString &text, bool matchCase, bool wholeWord);
    void JumpToContentsRow(int row);
    QString LastFound() const { return Ftext; }

    // Window flags and the status bar as the window is about to be shown.
    void PrepareToShow(bool modal);
    bool ShowingModally = false;
    bool StandAloneHelpViewer = false;

signals:
    void Shown();
    void Closed(Thelpdialog *window);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void FormResize();
    // Lays the controls out at the window's size before text is rendered into a window not shown yet.
    void LayOutForRendering();
    // While another modal window of the program is open, help does not stay on top of it.
    void StepBackForModalWindow(bool blocked);
    bool HandleKey(QKeyEvent *event);
    void ApplyColors(const QColor &window, const QColor &display, const QColor &displayText,
                     const QColor &list, const QColor &listText);

    QString Ftitle;
    QString FHTMLFileName;
    QString FHTML;
    QString Ftext;
    bool FShowAboutButton = false;
    bool FClearOnClose = true;
    bool FAllowCopy = true;
    bool FDarkMode = false;
    bool FRefreshing = false;
    TSizeGrip FSizeGrip = TSizeGrip::sgStatusBar;
    int numfindfound = 0;
    int startingpos = 0;
    bool htmlSet_ = false;
    QSizeGrip *customGrip_ = nullptr;
};

} // namespace tessel::help
