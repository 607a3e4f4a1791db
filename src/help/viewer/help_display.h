#pragma once

#include "help/markup/link_table.h"
#include "help/viewer/jump_history.h"

#include <QList>
#include <QTextEdit>

#include <vector>

class QStatusBar;

// The control in which help is read: a read-only rich-text view that renders help markup into itself,
// keeps the link table and the contents list, follows links when clicked, shows the hand cursor and the
// link's target while the pointer is over one, and remembers the last ten jump positions for Back and
// Forwards. Positions are character positions in the text; a "line" is a display line, as wrapped.
namespace tessel::help {

struct TContentsEntry
{
    QString label;
    int position = 0;
};

class THelpDisplay : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int kNoColor = 0x1FFFFFFF; // colour arguments: leave the colour as it is
    static constexpr int kLinkColor = 0xFF0000; // blue, 0x00BBGGRR

    explicit THelpDisplay(QWidget *owner = nullptr);

    // The last text given to SetHTML, and setting it: rendered with clearing, then scrolled to the top.
    QString HTML() const { return FHTML; }
    void SetHTML(const QString &html);
    QString Text() const { return toPlainText(); }

    void InputHTML(const QString &html, bool clearing, const QString &styleSheetFolder);
    // False, after telling the user, when there is no readable regular file of that name.
    bool LoadHTMLFromFile(const QString &fileName, bool clearing);
    void AddContentsMarker(const QString &label);
    void UpdateContents();
    void Clear();

    JumpHistory &History() { return history_; }
    const JumpHistory &History() const { return history_; }
    // Shows the place Back or Forwards leads to, caret and all.
    void HistoryGoBack();
    void HistoryGoForwards();

    int GetScrollLine() const;
    void ScrollToLine(int line);
    void ScrollToTop();
    void ScrollToBottom();
    // 0 line up, 1 line down, 2 page up, 3 page down, 4 top, 5 bottom; other values nothing.
    void ScrollCommand(int command);
    int FirstVisibleLine() const;
    int LastVisibleLine() const;
    // Scrolls the display line holding the position to the top, less percent of the view's height.
    void ScrollPositionToTop(int position, bool moveCaret, int percent);
    void ScrollLineToTop(int line, bool moveCaret, int percent);

    int LineCount() const;
    int LineFromChar(int position) const;
    int LineStart(int line) const; // -1 when there is no such line
    QString LineText(int line) const;
    // The displayed lines from FirstVisibleLine to LastVisibleLine, each followed by CR LF.
    QString VisibleText() const;

    void AddMainHeading(const QString &text, int color, int background);
    void AddSubHeading(const QString &text, int color, int background);
    void AddLine(const QString &text, int color, int background);
    void AddText(const QString &text, int color, int background);
    void AddBlankLine();

    // Developer aids: help markup as source-code string literals joined by "+".
    static QString ConvertLongHTMLStringToStringLiterals(const QString &text);
    bool HTMLFileToStringLiteralsOnClipboard(const QString &fileName);

    const TLinkTable &URLs() const { return FURLs; }
    const QList<TContentsEntry> &Contents() const { return FContents; }

    // The character under a point of the viewport, -1 when there is none.
    int CharacterAt(const QPoint &viewportPoint) const;
    // The first link-table entry with a length that covers the character, -1 when none does.
    int LinkAt(int position) const;
    // What a press on the character does: follows the link that starts there, if it is one.
    void PressAt(int position);

    bool ItalicHeading() const { return FItalicHeading; }
    void SetItalicHeading(bool italic) { FItalicHeading = italic; }
    double LeftMargin() const { return FLeftMargin; }
    double RightMargin() const { return FRightMargin; }
    void SetMargins(double leftCm, double rightCm);
    bool AutoURLs() const { return FAutoURLs; }
    void SetAutoURLs(bool autoURLs) { FAutoURLs = autoURLs; }
    bool HideTheCaret() const { return FHideCaret; }
    void SetHideTheCaret(bool hide);
    bool AllowCopy() const { return FAllowCopy; }
    void SetAllowCopy(bool allow) { FAllowCopy = allow; }
    void SetStatusBar(QStatusBar *statusBar) { FStatusBar = statusBar; }
    bool Refreshing() const { return FRefreshing; }
    void SetRefreshing(bool refreshing) { FRefreshing = refreshing; }
    bool Loading() const { return loading; }

    int CmToPixels(double cm) const;

protected:
    // Copying takes the text as written: without the breaks added to very long words.
    QMimeData *createMimeDataFromSelection() const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void ApplyMargins();
    void SetDefaultFont();
    void BuildLinkIndex();
    void ShowPointerState(int position);
    void OpenLinkEntry(const TLinkTableItem &item, int origin);
    // The link-table entry whose text starts where the link under the character does.
    int LinkStartingBefore(int c) const;
    struct LinePlace
    {
        int block = -1;
        int line = 0;
    };
    LinePlace PlaceOf(int position) const;

    double FLeftMargin = 0.3;
    double FRightMargin = 0.9;
    bool FItalicHeading = false;
    TLinkTable FURLs;
    JumpHistory history_;
    bool FAutoURLs = true;
    QList<TContentsEntry> FContents;
    bool FHideCaret = true;
    bool FAllowCopy = true;
    QStatusBar *FStatusBar = nullptr;
    QString FHTML;
    bool FRefreshing = false;
    bool loading = false;
    QString linkFolder_; // the folder of the file the text came from; relative link names are in it

    // Entries with a length, ordered by start, with the furthest end reached so far: a pointer move
    // finds the entry under it without walking the table.
    struct IndexedLink
    {
        int start;
        int end;
        int entry;
        int furthestEnd;
    };
    std::vector<IndexedLink> linkIndex_;
    QString shownStatus_;
};

} // namespace tessel::help
