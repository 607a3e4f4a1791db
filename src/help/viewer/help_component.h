#pragma once

#include "help/viewer/help_window.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

// What the rest of the program shows help through. A window keeps one, gives it a title and a help file
// and calls Execute: the component makes the help window when there is none, copies its settings into
// it, shows it, remembers its place and size when it closes and lets it be freed, making a fresh one the
// next time. While the window is open, Execute only brings it forward.
namespace tessel::help {

class TkxHelpDialog final : public QObject
{
    Q_OBJECT
public:
    explicit TkxHelpDialog(QObject *parent = nullptr);
    ~TkxHelpDialog() override;

    QString Title = QStringLiteral("Help");
    void SetTitle(const QString &title);
    QString HTMLFileName;
    void SetHTMLFileName(const QString &fileName);
    // Shown in the next window when there is none yet.
    void SetHTML(const QString &html);
    QString HTML() const;
    void SetText(const QString &text);

    int FormLeft = 0;
    int FormTop = 0;
    int FormWidth = 700;
    int FormHeight = 600;
    bool Maximized = false;
    bool PositionCentered = true; // until a closed window leaves its own place
    int MaxLength = 0;
    QFont Font;
    int FontSize = 12;
    bool ItalicHeading = true;
    double LeftMargin = 0.3;
    double RightMargin = 0.9;
    bool AutoURLs = true;
    bool ShowModal = false;
    bool ShowAboutButton = false;
    bool Refreshing = false;
    QString JumpTo;
    TSizeGrip SizeGrip = TSizeGrip::sgStatusBar;
    bool AllowCopy = true;
    bool ManualScale = false;
    bool DarkMode = false;
    bool ContentsHorzScrollbar = false;
    bool ReloadText = false;

    // The window, while it exists; what it shows is added through it.
    Thelpdialog *HelpDialog() const { return HelpDialogCreated() ? helpDialog_.data() : nullptr; }
    bool HelpDialogCreated() const { return helpDialog_ && HelpDialogExists(); }
    bool Visible() const { return HelpDialogCreated() && helpDialog_->isVisible(); }
    bool IsEmpty() const;

    bool Execute(const QString &topic = QString());
    bool ShowHelpTopic(const QString &topic);
    void JumpToTopic(const QString &topic);
    void ScrollToLine(int line);
    int GetScrollLine();
    void SetDefaultWidthAndHeight();
    void SetDefaultFontSize() { FontSize = 10; }

signals:
    void OnClose(QObject *sender);
    void OnShow(QObject *sender);

private:
    void CreateHelpDialog();
    void DialogClosed(Thelpdialog *window);
    void DialogShown();
    void JumpToTopicOrDefault(const QString &topic);

    QPointer<Thelpdialog> helpDialog_;
    QString FHTML;
    QString FText;
    bool FDialogDestroyed = true;
    bool FFreeOnCloseDialog = true;
    bool FClearOnClose = true;
    int FScrollLine = 0;
};

} // namespace tessel::help
