/*
 * A read-only QTextEdit that shows help pages and follows their links. Pages come in as HTML
 * through InputHTML, which renders them into a RichEdit over this control and fills FURLs with the
 * link table; UpdateContents then takes the contents labels from that table and BuildLinkIndex
 * sorts the links by start so LinkAt can find one by position. Display lines are counted from the
 * layout's wrapped lines, paragraph by paragraph, and scrolling, history and the visible text work
 * in those lines or in character positions. Mouse moves and presses map the pointer to a
 * character, show a hand and the link's text over links, and open a link on a left press, either
 * within the page or through DecideHelpLink.
 */
#include "help/viewer/help_display.h"

#include "common/messages.h"
#include "common/paths.h"
#include "help/markup/ansi_text.h"
#include "help/markup/help_links.h"
#include "help/markup/line_breaks.h"
#include "help/render/html_renderer.h"
#include "help/viewer/control_rich_edit.h"
#include "help/viewer/help_link_opener.h"
#include "widgets/form_placement.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tessel::help {

namespace {

// The text colour and background for what is added next; kNoColor leaves either as it is.
void ApplyColors(RichEdit &display, int color, int background)
{
    // kNoColor leaves that attribute as the display already has it.
    if (color != THelpDisplay::kNoColor)
        display.SetColor(color);
    if (background != THelpDisplay::kNoColor)
        display.SetSelBackColor(background);
}

// Only text that is underlined and nothing else is a link's text.
bool ExactlyUnderline(const QTextCharFormat &format)
{
    // Underlined text that is also bold, italic or struck out is not taken as a link.
    return format.fontUnderline() && format.fontWeight() < QFont::Bold && !format.fontItalic() &&
           !format.fontStrikeOut();
}

// The hourglass while a page is rendered, put back however rendering ends.
class WaitCursor
{
public:
    // The destructor restores the cursor on every way out of the scope, exceptions included.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

THelpDisplay::THelpDisplay(QWidget *owner)
    : QTextEdit(owner)
{
    setReadOnly(true);
    setAcceptRichText(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Nothing can be scrolled sideways: a word wider than the text breaks where the line ends.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tracking delivers mouse moves without a button held, which the hand pointer and status text
    // need.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    FItalicHeading = true;
    SetDefaultFont();
    // Clear also sets the margins and starts the history at position 0.
    Clear();
}

int THelpDisplay::CmToPixels(double cm) const
{
    // At 96 dots per inch, 0.3 cm gives 11.34, so 11 pixels.
    return int(std::nearbyint(logicalDpiX() * cm / 2.54)); // halves to even
}

void THelpDisplay::SetMargins(double leftCm, double rightCm)
{
    FLeftMargin = leftCm;
    FRightMargin = rightCm;
    ApplyMargins();
}

// The text keeps clear of the left and right edges by the margins, and of the top and bottom by 2 pixels.
void THelpDisplay::ApplyMargins()
{
    // A right margin of -1 means the same as the left one.
    const double right = FRightMargin == -1 ? FLeftMargin : FRightMargin;
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setLeftMargin(CmToPixels(FLeftMargin));
    format.setRightMargin(CmToPixels(right));
    format.setTopMargin(2);
    format.setBottomMargin(2);
    document()->rootFrame()->setFrameFormat(format);
}

void THelpDisplay::SetDefaultFont()
{
    QFont font(QStringLiteral("Tahoma"));
    widgets::UseCalibri(font);
    font.setFamily(QStringLiteral("Calibri"));
    font.setPointSize(12);
    setFont(font);
    document()->setDefaultFont(font);
}

void THelpDisplay::SetHideTheCaret(bool hide)
{
    FHideCaret = hide;
    if (hide && hasFocus())
        clearFocus();
    // Events other than user input are processed here, so the focus change takes effect before
    // returning.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void THelpDisplay::SetHTML(const QString &html)
{
    FHTML = html;
    // While a page is being rendered, a new HTML string is only stored.
    if (loading)
        return;
    InputHTML(html, true, QString());
    if (!FRefreshing)
        ScrollToTop();
}

void THelpDisplay::InputHTML(const QString &html, bool clearing, const QString &styleSheetFolder)
{
    const WaitCursor hourglass;
    // Set before rendering so any SetHTML that arrives meanwhile just stores its text.
    loading = true;
    if (clearing)
        Clear(); // also the contents and the history, which the renderer does not know of
    // Names in the page's links are looked up beside the file the page came from.
    if (clearing || !styleSheetFolder.isEmpty())
        linkFolder_ = styleSheetFolder;
    {
        // The scope ends the ControlRichEdit before UpdateContents, handing the caret back and
        // letting the control paint again.
        ControlRichEdit control(this);
        RichEdit &display = *control;
        RenderHTML(display, html, false, kLinkColor, styleSheetFolder, FURLs,
                   CmToPixels(FLeftMargin + FRightMargin));
    }
    UpdateContents();
    loading = false;
}

bool THelpDisplay::LoadHTMLFromFile(const QString &fileName, bool clearing)
{
    // A folder, a pipe or a device would block or mean nothing: only regular files are help files.
    const QFileInfo file(fileName);
    if (!file.isFile()) {
        ShowInformation(QStringLiteral("File not found.\r\n\r\n") + fileName);
        return false;
    }
    const std::optional<QByteArray> bytes = ReadFileToString(fileName);
    if (!bytes)
        return false;
    // Scrolled before and after loading unless refreshing, which keeps the view where it was.
    if (!FRefreshing)
        ScrollToTop();
    // The folder ends in a slash and becomes the folder links are looked up in.
    InputHTML(FromAnsi(*bytes), clearing, file.absolutePath() + QLatin1Char('/'));
    if (!FRefreshing)
        ScrollToTop();
    return true;
}

void THelpDisplay::AddContentsMarker(const QString &label)
{
    // A double quote would end the name attribute early, so such labels are dropped.
    if (label.contains(u'"'))
        return;
    // Added without clearing, as a named anchor the link table can record.
    InputHTML(QStringLiteral("<a name=\"Contents:") + label + QStringLiteral("\">"), false, QString());
}

void THelpDisplay::UpdateContents()
{
    FContents.clear();
    // Only contents labels become entries; leading spaces are stripped, so "  Intro" is listed as
    // "Intro" at the label's start.
    for (const TLinkTableItem &item : FURLs) {
        if (item.entry.kind != kContentsLabel)
            continue;
        qsizetype first = 0;
        while (first < item.text.size() && item.text[first] == u' ')
            ++first;
        FContents.append({item.text.sliced(first), item.entry.start});
    }
    BuildLinkIndex();
}

void THelpDisplay::BuildLinkIndex()
{
    linkIndex_.clear();
    for (qsizetype i = 0; i < FURLs.size(); ++i) {
        const TLinkEntry &entry = FURLs[i].entry;
        // Links of zero length are left out of the index.
        if (entry.length >= 1)
            linkIndex_.push_back({entry.start, entry.start + entry.length, int(i), 0});
    }
    // The stable sort keeps table order among links with the same start.
    std::stable_sort(linkIndex_.begin(), linkIndex_.end(),
                     [](const IndexedLink &a, const IndexedLink &b) { return a.start < b.start; });
    // Each link records the furthest end of itself and every link before it: ends 10, 4 and 6 give
    // 10, 10 and 10.
    int furthest = -1;
    for (IndexedLink &link : linkIndex_) {
        furthest = std::max(furthest, link.end);
        link.furthestEnd = furthest;
    }
}

int THelpDisplay::LinkAt(int position) const
{
    if (position < 0)
        return -1;
    // Starts at the first link beginning after the position and walks back towards the start of
    // the index.
    auto it = std::upper_bound(linkIndex_.begin(), linkIndex_.end(), position,
                               [](int p, const IndexedLink &link) { return p < link.start; });
    int found = -1;
    while (it != linkIndex_.begin()) {
        --it;
        // With ends 10, 10, 10 and position 12 the walk stops at the first step, since nothing
        // earlier reaches 12.
        if (it->furthestEnd <= position)
            break; // nothing this early reaches the position
        // Among overlapping links covering the position, the one earliest in the table wins.
        if (it->end > position && (found < 0 || it->entry < found))
            found = it->entry;
    }
    return found;
}

void THelpDisplay::Clear()
{
    document()->clear();
    ApplyMargins();
    FURLs.clear();
    FContents.clear();
    linkIndex_.clear();
    history_.Clear();
    // The history always starts with position 0, the top of the page.
    history_.Add(0);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    // textCursor returns a copy, but it still edits the document, so the first paragraph is
    // left-aligned.
    textCursor().setBlockFormat(left);
}

void THelpDisplay::HistoryGoBack()
{
    // An empty optional means nothing lies that way and the view stays.
    if (const std::optional<int> place = history_.Back())
        ScrollPositionToTop(*place, true, 0);
}

void THelpDisplay::HistoryGoForwards()
{
    if (const std::optional<int> place = history_.Forwards())
        ScrollPositionToTop(*place, true, 0);
}

THelpDisplay::LinePlace THelpDisplay::PlaceOf(int position) const
{
    // Out-of-range positions are clamped into the text.
    const QTextBlock block = document()->findBlock(std::clamp(position, 0, document()->characterCount() - 1));
    if (!block.isValid())
        return {};
    document()->documentLayout()->blockBoundingRect(block); // lays it out when it is not yet
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    return {block.blockNumber(), line.isValid() ? line.lineNumber() : 0};
}

int THelpDisplay::LineCount() const
{
    document()->documentLayout()->documentSize(); // lays out everything
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        count += std::max(1, block.layout()->lineCount());
    return count;
}

int THelpDisplay::LineFromChar(int position) const
{
    const LinePlace place = PlaceOf(position);
    int line = place.line;
    // Adds the lines of every earlier paragraph: after paragraphs of 3 and 2 lines, the second
    // line of the third gives 3 + 2 + 1 = 6.
    for (QTextBlock block = document()->begin(); block.isValid() && block.blockNumber() < place.block;
         block = block.next()) {
        document()->documentLayout()->blockBoundingRect(block);
        line += std::max(1, block.layout()->lineCount());
    }
    return line;
}

int THelpDisplay::LineStart(int line) const
{
    // Negative lines and lines past the end give -1.
    if (line < 0)
        return -1;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        document()->documentLayout()->blockBoundingRect(block);
        const int lines = std::max(1, block.layout()->lineCount());
        if (line < lines)
            return block.position() +
                   (block.layout()->lineCount() > 0 ? block.layout()->lineAt(line).textStart() : 0);
        line -= lines;
    }
    return -1;
}

QString THelpDisplay::LineText(int line) const
{
    const int start = LineStart(line);
    if (start < 0)
        return {};
    const QTextBlock block = document()->findBlock(start);
    const QTextLine textLine = block.layout()->lineForTextPosition(start - block.position());
    if (!textLine.isValid())
        return block.text();
    return block.text().mid(textLine.textStart(), textLine.textLength());
}

void THelpDisplay::ScrollPositionToTop(int position, bool moveCaret, int percent)
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return;
    document()->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    const int first = block.position() + (line.isValid() ? line.textStart() : 0);
    // The first line keeps the margin above it.
    const qreal y = first == 0 ? 0 : layout->position().y() + (line.isValid() ? line.y() : 0);
    if (moveCaret) {
        QTextCursor caret(document());
        caret.setPosition(first);
        setTextCursor(caret);
    }
    // percent sets where the line lands in the view: a line at y 1000 in a 400-pixel view with
    // percent 90 scrolls to 640, so it sits 90% of the way down.
    verticalScrollBar()->setValue(int(std::lround(y - viewport()->height() * percent / 100.0)));
}

void THelpDisplay::ScrollLineToTop(int line, bool moveCaret, int percent)
{
    const int start = LineStart(line);
    // Lines outside the text scroll nothing.
    if (start >= 0)
        ScrollPositionToTop(start, moveCaret, percent);
}

void THelpDisplay::ScrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void THelpDisplay::ScrollToBottom()
{
    // LineCount - 1 is the last display line.
    ScrollLineToTop(LineCount() - 1, true, 0);
}

void THelpDisplay::ScrollCommand(int command)
{
    // Codes 0 to 3 step up or down by a line or a page, 4 goes to the top, 5 to the end; any other
    // code does nothing.
    switch (command) {
    case 0:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case 1:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case 2:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case 3:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case 4:
        ScrollPositionToTop(0, true, 0);
        break;
    case 5: // the last line, 90% of the way down the view
        ScrollPositionToTop(document()->characterCount() - 1, true, 90);
        break;
    default:
        break;
    }
}

int THelpDisplay::GetScrollLine() const
{
    return isVisible() ? FirstVisibleLine() : 0;
}

void THelpDisplay::ScrollToLine(int line)
{
    if (isVisible())
        ScrollLineToTop(line, true, 0);
}

int THelpDisplay::FirstVisibleLine() const
{
    // A point just inside the top left; a fuzzy hit gives the nearest position even between lines,
    // and a miss of -1 is taken as 0.
    const QPoint top(1, 2);
    const int position = document()->documentLayout()->hitTest(
        top + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), Qt::FuzzyHit);
    return LineFromChar(std::max(position, 0));
}

int THelpDisplay::LastVisibleLine() const
{
    const QPoint bottom(1, viewport()->height() - 2);
    const int position = document()->documentLayout()->hitTest(
        bottom + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), Qt::FuzzyHit);
    return LineFromChar(std::max(position, 0));
}

QString THelpDisplay::VisibleText() const
{
    // Collects whole display lines from the first to the last visible one, each ended by CR LF.
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const LinePlace first = PlaceOf(std::max(layout->hitTest(QPoint(1, 2) + offset, Qt::FuzzyHit), 0));
    const LinePlace last =
        PlaceOf(std::max(layout->hitTest(QPoint(1, viewport()->height() - 2) + offset, Qt::FuzzyHit), 0));
    QString text;
    for (QTextBlock block = document()->findBlockByNumber(first.block);
         block.isValid() && block.blockNumber() <= last.block; block = block.next()) {
        layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        const int count = std::max(1, lines->lineCount());
        const int from = block.blockNumber() == first.block ? first.line : 0;
        const int to = block.blockNumber() == last.block ? last.line : count - 1;
        for (int i = from; i <= to && i < count; ++i) {
            // A paragraph without laid-out lines gives its whole text once.
            if (lines->lineCount() == 0) {
                text += block.text();
            } else {
                const QTextLine line = lines->lineAt(i);
                text += block.text().mid(line.textStart(), line.textLength());
            }
            text += QStringLiteral("\r\n");
        }
    }
    return WithoutAddedBreaks(text);
}

QMimeData *THelpDisplay::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    // Copying drops the same added breaks as VisibleText.
    data->setText(WithoutAddedBreaks(textCursor().selection().toPlainText()));
    return data;
}

void THelpDisplay::AddMainHeading(const QString &text, int color, int background)
{
    {
        ControlRichEdit control(this);
        RichEdit &display = *control;
        display.SetAlignment(ParagraphAlignment::Center);
        ApplyColors(display, color, background);
        display.InsertText(text);
        // The size and weight apply to what is inserted after the heading text.
        display.SetFontSize(display.FontSize() + 7);
        display.SetStyle(FontStyle::Bold);
    }
    AddBlankLine();
    {
        ControlRichEdit control(this);
        RichEdit &display = *control;
        // Takes the size back down by the 7 points the heading added.
        display.SetFontSize(display.FontSize() - 7);
    }
    AddBlankLine();
    ControlRichEdit control(this);
    RichEdit &display = *control;
    display.SetAlignment(ParagraphAlignment::Left);
    if (color != kNoColor)
        display.SetColor(display.WindowTextColor());
}

void THelpDisplay::AddSubHeading(const QString &text, int color, int background)
{
    {
        ControlRichEdit control(this);
        RichEdit &display = *control;
        display.SetAlignment(ParagraphAlignment::Center);
        display.SetFontSize(display.FontSize() + 2);
        // Bold alone when FItalicHeading is off.
        display.SetStyle(FItalicHeading ? FontStyle::Bold | FontStyle::Italic : FontStyles(FontStyle::Bold));
        ApplyColors(display, color, background);
        display.InsertText(text);
        display.SetFontSize(display.FontSize() - 2);
    }
    AddBlankLine();
    AddBlankLine();
    ControlRichEdit control(this);
    RichEdit &display = *control;
    display.SetAlignment(ParagraphAlignment::Left);
}

void THelpDisplay::AddLine(const QString &text, int color, int background)
{
    ControlRichEdit control(this);
    RichEdit &display = *control;
    display.SetStyle({});
    ApplyColors(display, color, background);
    display.AppendLine(text);
}

void THelpDisplay::AddText(const QString &text, int color, int background)
{
    ControlRichEdit control(this);
    RichEdit &display = *control;
    display.SetStyle({});
    ApplyColors(display, color, background);
    display.InsertText(text);
}

void THelpDisplay::AddBlankLine()
{
    ControlRichEdit control(this);
    RichEdit &display = *control;
    // An empty line in the window-text colour, with the background left as it is.
    AddLine(QString(), display.WindowTextColor(), kNoColor);
}

// Turns HTML into quoted pieces: line feeds removed, carriage returns made spaces, pieces of at
// most 200 characters joined by " +" and single quotes doubled, so it's becomes it''s.
QString THelpDisplay::ConvertLongHTMLStringToStringLiterals(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString rest = text;
    rest.remove(u'\n');
    rest.replace(u'\r', u' ');
    constexpr qsizetype kPiece = 200;
    QString result;
    while (rest.size() > kPiece) {
        qsizetype k = kPiece;
        // Looks back from 200 for a piece ending in a space or '>'; when none is found before the
        // second character, the cut falls at 200.
        while (k >= 2 && rest[k - 1] != u' ' && rest[k - 1] != u'>')
            --k;
        if (k < 2)
            k = kPiece;
        QString piece = rest.first(k);
        piece.replace(QStringLiteral("'"), QStringLiteral("''"));
        result += u'\'' + piece + QStringLiteral("' +\r\n");
        rest.remove(0, k);
    }
    if (!rest.isEmpty()) {
        rest.replace(QStringLiteral("'"), QStringLiteral("''"));
        // Text made only of line feeds leaves nothing here, so the result is empty and no message
        // is shown.
        result = QStringLiteral("HTML = \r\n") + result + u'\'' + rest + QStringLiteral("';\r\n");
        ShowInformation(QStringLiteral("HTML in string literals has been placed on the clipboard"));
    }
    return result;
}

bool THelpDisplay::HTMLFileToStringLiteralsOnClipboard(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        ShowInformation(QStringLiteral("File not found.\r\n\r\n") + fileName);
        return false;
    }
    const std::optional<QByteArray> bytes = ReadFileToString(fileName);
    if (!bytes)
        return false;
    QApplication::clipboard()->setText(ConvertLongHTMLStringToStringLiterals(FromAnsi(*bytes)));
    return true;
}

int THelpDisplay::CharacterAt(const QPoint &viewportPoint) const
{
    const QPointF point =
        viewportPoint + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    // An exact hit returns -1 when the point is outside the text.
    const int hit = layout->hitTest(point, Qt::ExactHit);
    if (hit < 0)
        return -1;
    // The hit is a place between characters; the character is the one the point is over.
    const QTextBlock block = document()->findBlock(hit);
    const QTextLayout *lines = block.layout();
    const QPointF local = point - lines->position();
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        if (local.y() < line.y() || local.y() >= line.y() + line.height())
            continue;
        // Where the text really stands: a centred or right-aligned line starts further right.
        const QRectF text = line.naturalTextRect();
        // A point left of the line's text or past its end is over no character.
        if (local.x() < text.left() || local.x() >= text.right())
            return -1;
        const int c = block.position() + line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        // The document's final paragraph separator is not a character.
        return c < document()->characterCount() - 1 ? c : -1;
    }
    return -1;
}

void THelpDisplay::ShowPointerState(int c)
{
    bool hand = false;
    QString status;
    if (c >= 0) {
        QTextCursor at(document());
        // A cursor's format is that of the character before it, so c + 1 reads character c.
        at.setPosition(c + 1);
        hand = ExactlyUnderline(at.charFormat());
        const int link = LinkAt(c);
        if (link >= 0) {
            hand = true;
            status = FURLs[link].text;
        }
    }
    const Qt::CursorShape shape = hand ? Qt::PointingHandCursor : Qt::ArrowCursor;
    // Pointer shape and status are set only when they change, to keep each move cheap.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
    if (FStatusBar && status != shownStatus_) {
        shownStatus_ = status;
        FStatusBar->showMessage(status);
    }
}

void THelpDisplay::mouseMoveEvent(QMouseEvent *event)
{
    // The base control's own hover handling walks every paragraph of the text on each move; it is only
    // needed while a button drags a selection.
    if (event->buttons() != Qt::NoButton)
        QTextEdit::mouseMoveEvent(event);
    ShowPointerState(CharacterAt(event->position().toPoint()));
}

void THelpDisplay::mousePressEvent(QMouseEvent *event)
{
    // The left button follows a link; the right one opens the copy menu where the pointer is, on a link
    // too, without going anywhere.
    if (event->button() == Qt::LeftButton) {
        const int c = CharacterAt(event->position().toPoint());
        // A left press on a link opens it and is not passed on, so no selection starts.
        if (c >= 0 && LinkStartingBefore(c) >= 0) {
            PressAt(c);
            return;
        }
    }
    // Elsewhere the left button selects text, as in any reader.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        QTextEdit::mousePressEvent(event);
}

int THelpDisplay::LinkStartingBefore(int c) const
{
    // The final separator and positions outside the text have no link.
    if (c < 0 || c >= document()->characterCount() - 1)
        return -1;
    QTextCursor at(document());
    at.setPosition(c + 1);
    if (!ExactlyUnderline(at.charFormat()))
        return -1;
    // The link's text begins where the underlining does, within the paragraph.
    const QTextBlock block = document()->findBlock(c);
    int start = c;
    // Walks back while the previous character is underlined: with underlining on 4 to 9 and c = 7,
    // start stops at 4.
    while (start > block.position()) {
        at.setPosition(start);
        if (!ExactlyUnderline(at.charFormat()))
            break;
        --start;
    }
    for (qsizetype i = 0; i < FURLs.size(); ++i) {
        const TLinkEntry &entry = FURLs[i].entry;
        // The entry must start exactly where the underlining does and still cover c.
        if (entry.start == start && entry.length != 0 && c < entry.start + entry.length)
            return int(i);
    }
    return -1;
}

void THelpDisplay::PressAt(int c)
{
    const int link = LinkStartingBefore(c);
    // The history records c + 1 as the place the link was followed from.
    if (link >= 0)
        OpenLinkEntry(FURLs[link], c + 1);
}

void THelpDisplay::OpenLinkEntry(const TLinkTableItem &item, int origin)
{
    const QString &text = item.text;
    // A '#' link looks for the first item whose text matches the rest case-insensitively, scrolls
    // to it and adds both the origin and the new caret to the history; with no match nothing
    // happens.
    if (text.startsWith(u'#')) {
        const QString target = text.sliced(1);
        for (const TLinkTableItem &candidate : FURLs) {
            if (candidate.text.compare(target, Qt::CaseInsensitive) != 0)
                continue;
            ScrollPositionToTop(candidate.entry.start, true, 0);
            history_.Add(origin);
            history_.Add(textCursor().position());
            return;
        }
        return;
    }
    // Other kinds of entry are not opened.
    if (item.entry.kind != kImagePlaceholder && item.entry.kind != kFileLink &&
        item.entry.kind != kLinkTarget)
        return;
    // Whether the entry is an image placeholder goes along, so DecideHelpLink can judge it as one.
    const HelpLinkAction action = DecideHelpLink(text, linkFolder_, item.entry.kind == kImagePlaceholder);
    if (action.kind == HelpLinkAction::Refuse)
        ShowInformation(action.message);
    else
        OpenHelpTarget(action.target);
}

void THelpDisplay::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu offers Copy: where copying is not allowed there is no menu either.
    if (!FAllowCopy) {
        // Accepting the event keeps a parent from showing a menu of its own.
        event->accept();
        return;
    }
    QTextEdit::contextMenuEvent(event);
}

void THelpDisplay::focusInEvent(QFocusEvent *event)
{
    if (FHideCaret) {
        // While the caret is hidden, focus is given up at once.
        clearFocus();
        return;
    }
    QTextEdit::focusInEvent(event);
}

} // namespace tessel::help
