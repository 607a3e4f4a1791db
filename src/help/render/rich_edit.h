#pragma once

#include "help/markup/rich_edit_attributes.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

// The rich-edit operations the help renderer works with, over a text document. A "paragraph" is a block
// of the document; a "display line" is one line of a paragraph as wrapped at the document's text width.
// Sizes and indents are points and colours 0x00BBGGRR integers; they become Qt values only here.
//
// Make one for a batch of operations: it takes the caret and the insertion attributes when it is made
// and gives them back from HandBack(), so the control's own caret and signals stay out of the way while
// thousands of runs go in. It knows the control that shows the document only by the values below.
namespace tessel::help {

// What the document is shown in: the client area in pixels, its logical resolution, and the colours of
// its background and text.
struct RichEditView
{
    QSize client;
    qreal dotsPerInch = 96;
    QColor window = Qt::white;
    QColor windowText = Qt::black;
};

class RichEdit final : public RichEditAttributes
{
public:
    // The caret must be one of the document's; a selection it holds is dropped.
    RichEdit(QTextDocument &document, const QTextCursor &caret, const RichEditView &view);
    ~RichEdit() override;
    RichEdit(const RichEdit &) = delete;
    RichEdit &operator=(const RichEdit &) = delete;

    // Ends every update still open and returns the caret, with the insertion attributes as its format,
    // for the control to take back.
    QTextCursor HandBack();

    // Insertion attributes and the alignment of the caret's paragraph.
    QString FontName() const override;
    void SetFontName(const QString &name) override; // an empty name changes nothing
    int FontSize() const override;
    void SetFontSize(int points) override; // kept within 1 to 1638 points; below 1 changes nothing
    int Color() const override;            // an automatic colour reads as the window-text colour
    void SetColor(int color) override;     // values outside 0..0xFFFFFF change nothing
    FontStyles Style() const override;
    void SetStyle(FontStyles style) override;
    ParagraphAlignment Alignment() const override;
    void SetAlignment(ParagraphAlignment alignment) override;
    void AppendLine(const QString &text) override;

    // Background at the insertion point; an automatic background reads as the window colour, and
    // setting the window-text colour makes it automatic again.
    int GetSelBackColor() const;
    void SetSelBackColor(int color);

    // Indents of the caret's paragraph in points; they never go below 0.
    int FirstIndent() const;
    void SetFirstIndent(int points);
    int RightIndent() const;
    void SetRightIndent(int points);

    int SelStart() const;
    void SetSelStart(int position); // kept within the text
    // The display line holding the caret: whether it is the first line of the text, and whether it holds
    // nothing but blanks (characters up to the space). Asking again while text is added at the caret
    // costs only what was added since.
    bool CaretOnFirstLine() const;
    bool CaretLineBlank() const;

    // Inserts at the caret; CR LF, CR and LF each break the paragraph once. A word too long to lay out
    // quickly gets places to break (line_breaks.h).
    void InsertText(const QString &text);
    void NewLine();
    void InsertPicture(const QImage &image);

    int ClientWidth() const;
    int ClientHeight() const;
    // Pixel width of a character in the current insertion font, as it will be drawn.
    qreal InsertionAdvance(QChar c) const;
    // Pixels a display line of the caret's paragraph can hold; very large when the control does not wrap.
    qreal LineWidth() const;
    int WindowColor() const;
    int WindowTextColor() const;

    // Groups the changes into one edit; calls nest.
    void BeginUpdate();
    void EndUpdate();
    // Empties the text and its pictures; insertion attributes return to the control's font and colour.
    void Clear();

    static QColor ToQColor(int color);
    static int FromQColor(const QColor &color);
    // The indents as set through this class, for readers of the finished document.
    static int FirstIndentOf(const QTextBlockFormat &format);
    static int RightIndentOf(const QTextBlockFormat &format);

private:
    QTextCharFormat DefaultInsertionFormat() const;
    QTextCharFormat FormatAtCaret() const;
    qreal PointsToPixels(int points) const;
    QPaintDevice *LayoutDevice() const;
    // An empty paragraph is as tall as its own format says: it takes the insertion attributes before
    // the caret leaves it, so a blank line after a heading has the size the text returned to.
    void SettleEmptyParagraph();
    bool CaretParagraphHasText() const;
    void TextChangedAt(int position);
    struct CaretLineSpan
    {
        int line = 0;  // within the paragraph
        int start = 0; // offset within the paragraph
        int length = 0;
    };
    CaretLineSpan CaretLineInParagraph() const;

    QPointer<QTextDocument> document_;
    RichEditView view_;
    QTextCursor cursor_;
    QTextCharFormat insertion_;
    int updateDepth_ = 0;
    // How far the caret's paragraph is known to hold only blanks, or that it holds text.
    struct BlankScan
    {
        int paragraphStart = -1;
        int scannedTo = -1;
        bool hasText = false;
    };
    mutable BlankScan blankScan_;
    int unbroken_ = 0; // characters without a place to break right before the caret
};

} // namespace tessel::help
