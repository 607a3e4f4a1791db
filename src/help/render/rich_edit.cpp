/*
 * RichEdit wraps a QTextDocument and a caret QTextCursor into a simple display for the renderer.
 * Text attributes (font, size, color, style, background) live only in insertion_ until text, new
 * lines or pictures are inserted with them, while alignment and indents are merged straight into
 * the caret's block format. Colors are ints with red in the low byte, then green, then blue.
 * BeginUpdate and EndUpdate nest through updateDepth_ around one edit block; HandBack and the
 * destructor close any still open, and HandBack returns the caret carrying the insertion format.
 * blankScan_ caches how far the caret's paragraph has been scanned for text, and every change
 * before that point resets it.
 */
#include "help/render/rich_edit.h"

#include "help/markup/line_breaks.h"

#include <QAbstractTextDocumentLayout>
#include <QAtomicInteger>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>

namespace tessel::help {

namespace {

constexpr int kLargestFontPoints = 1638;
// Indents are kept in points in user properties beside the pixel margins, so they read back
// exactly in points.
constexpr int kFirstIndentProperty = QTextFormat::UserProperty + 1;
constexpr int kRightIndentProperty = QTextFormat::UserProperty + 2;

Qt::Alignment ToQtAlignment(ParagraphAlignment alignment)
{
    switch (alignment) {
    case ParagraphAlignment::Right:
        return Qt::AlignRight;
    case ParagraphAlignment::Center:
        return Qt::AlignHCenter;
    case ParagraphAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

bool IsColorValue(int color)
{
    // Valid colors fit in 24 bits; setters reject anything else, negatives included.
    return color >= 0 && color <= 0xFFFFFF;
}

bool IsBlank(QChar c)
{
    // Control characters and space count as blank.
    return c.unicode() <= 0x20;
}

// Wider than any screen, narrower than what a text layout can measure.
constexpr qreal kUnwrappedWidth = 1e6;

} // namespace

RichEdit::RichEdit(QTextDocument &document, const QTextCursor &caret, const RichEditView &view)
    : document_(&document)
    , view_(view)
    , cursor_(caret)
{
    if (cursor_.hasSelection()) // clearing also drops the caret's own format, so only when needed
        cursor_.clearSelection();
    // insertion_ starts as the look at the caret, merged over the document's default font.
    insertion_ = FormatAtCaret();
}

RichEdit::~RichEdit()
{
    // Closes every open update so the edit block is not left open.
    while (updateDepth_ > 0)
        EndUpdate();
}

QTextCursor RichEdit::HandBack()
{
    while (updateDepth_ > 0)
        EndUpdate();
    if (document_)
        cursor_.setCharFormat(insertion_);
    return cursor_;
}

QTextCharFormat RichEdit::DefaultInsertionFormat() const
{
    QTextCharFormat format;
    const QFont font = document_->defaultFont();
    format.setFontFamilies({font.family()});
    // A default font without a point size gives 10 points.
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10.0);
    return format;
}

// What text typed at the caret would look like; a picture's format gives no text attributes.
QTextCharFormat RichEdit::FormatAtCaret() const
{
    QTextCharFormat format = DefaultInsertionFormat();
    const QTextCharFormat here = cursor_.charFormat();
    // Caret attributes are merged over the defaults, so those it lacks fall back to the default
    // font.
    if (!here.isImageFormat() && here.objectType() == QTextFormat::NoObject)
        format.merge(here);
    return format;
}

qreal RichEdit::PointsToPixels(int points) const
{
    // 10 points at 96 dots per inch gives 10 * 96 / 72 = 13.33 pixels.
    return points * view_.dotsPerInch / 72.0;
}

QString RichEdit::FontName() const
{
    const QStringList families = insertion_.fontFamilies().toStringList();
    return families.isEmpty() ? document_->defaultFont().family() : families.first();
}

void RichEdit::SetFontName(const QString &name)
{
    // An empty name keeps the current family.
    if (!name.isEmpty())
        insertion_.setFontFamilies({name});
}

int RichEdit::FontSize() const
{
    // Fractional point sizes are rounded to the nearest whole point.
    return qRound(insertion_.fontPointSize());
}

void RichEdit::SetFontSize(int points)
{
    // Sizes below 1 are ignored and larger ones are capped at kLargestFontPoints.
    if (points >= 1)
        insertion_.setFontPointSize(std::min(points, kLargestFontPoints));
}

int RichEdit::Color() const
{
    // With no foreground brush the window text color is reported.
    if (!insertion_.hasProperty(QTextFormat::ForegroundBrush) ||
        insertion_.foreground().style() == Qt::NoBrush)
        return WindowTextColor();
    return FromQColor(insertion_.foreground().color());
}

void RichEdit::SetColor(int color)
{
    if (IsColorValue(color))
        insertion_.setForeground(ToQColor(color));
}

FontStyles RichEdit::Style() const
{
    FontStyles style;
    // Any weight from bold upward counts as bold.
    if (insertion_.fontWeight() >= QFont::Bold)
        style |= FontStyle::Bold;
    if (insertion_.fontItalic())
        style |= FontStyle::Italic;
    if (insertion_.fontUnderline())
        style |= FontStyle::Underline;
    if (insertion_.fontStrikeOut())
        style |= FontStyle::StrikeOut;
    return style;
}

void RichEdit::SetStyle(FontStyles style)
{
    // All four flags are written, so a flag not in style is cleared.
    insertion_.setFontWeight(style.testFlag(FontStyle::Bold) ? QFont::Bold : QFont::Normal);
    insertion_.setFontItalic(style.testFlag(FontStyle::Italic));
    insertion_.setFontUnderline(style.testFlag(FontStyle::Underline));
    insertion_.setFontStrikeOut(style.testFlag(FontStyle::StrikeOut));
}

ParagraphAlignment RichEdit::Alignment() const
{
    const Qt::Alignment alignment = cursor_.blockFormat().alignment();
    // Right is checked before center, and anything else counts as left.
    if (alignment & Qt::AlignRight)
        return ParagraphAlignment::Right;
    if (alignment & Qt::AlignHCenter)
        return ParagraphAlignment::Center;
    return ParagraphAlignment::Left;
}

void RichEdit::SetAlignment(ParagraphAlignment alignment)
{
    // Nothing is merged when the alignment already matches.
    if (Alignment() == alignment)
        return;
    QTextBlockFormat format;
    format.setAlignment(ToQtAlignment(alignment));
    cursor_.mergeBlockFormat(format);
}

void RichEdit::AppendLine(const QString &text)
{
    // Writes at the document's end, not at the caret, and reuses an empty last paragraph; its
    // break counter starts at 0 on every call, apart from unbroken_.
    QTextCursor end(document_.data());
    end.movePosition(QTextCursor::End);
    TextChangedAt(end.position());
    if (!end.block().text().isEmpty())
        end.insertBlock();
    int unbroken = 0;
    end.insertText(WithBreakOpportunities(text, unbroken));
}

int RichEdit::GetSelBackColor() const
{
    // With no background brush the window color is reported.
    if (!insertion_.hasProperty(QTextFormat::BackgroundBrush) ||
        insertion_.background().style() == Qt::NoBrush)
        return WindowColor();
    return FromQColor(insertion_.background().color());
}

void RichEdit::SetSelBackColor(int color)
{
    if (!IsColorValue(color))
        return;
    if (color == WindowTextColor())
        insertion_.clearBackground();
    else
        insertion_.setBackground(ToQColor(color));
}

int RichEdit::FirstIndent() const
{
    return FirstIndentOf(cursor_.blockFormat());
}

void RichEdit::SetFirstIndent(int points)
{
    // Negative indents become 0; the point value and its pixel margin are merged into the caret's
    // block together.
    points = std::max(points, 0);
    QTextBlockFormat format;
    format.setProperty(kFirstIndentProperty, points);
    format.setLeftMargin(PointsToPixels(points));
    cursor_.mergeBlockFormat(format);
}

int RichEdit::RightIndent() const
{
    return RightIndentOf(cursor_.blockFormat());
}

void RichEdit::SetRightIndent(int points)
{
    points = std::max(points, 0);
    QTextBlockFormat format;
    format.setProperty(kRightIndentProperty, points);
    format.setRightMargin(PointsToPixels(points));
    cursor_.mergeBlockFormat(format);
}

int RichEdit::SelStart() const
{
    return cursor_.position();
}

void RichEdit::SetSelStart(int position)
{
    // characterCount includes the final paragraph separator, so the last caret position is count -
    // 1; an empty document allows only 0.
    const int last = document_->characterCount() - 1;
    position = std::clamp(position, 0, std::max(last, 0));
    if (position == cursor_.position())
        return;
    // A real move resets the break counter and takes the format found at the new place.
    unbroken_ = 0;
    cursor_.setPosition(position);
    insertion_ = FormatAtCaret();
}

bool RichEdit::CaretParagraphHasText() const
{
    const QTextBlock block = cursor_.block();
    const int start = block.position();
    // end excludes the paragraph separator.
    const int end = start + block.length() - 1;
    // The cached scan is reused only for the same paragraph start and when it has not run past
    // this end; otherwise it restarts at the paragraph start.
    if (blankScan_.paragraphStart != start || blankScan_.scannedTo > end)
        blankScan_ = {start, start, false};
    const QTextDocument *document = document_.data();
    // Scanning stops at the first non-blank character, so the result only ever turns from false to
    // true.
    while (!blankScan_.hasText && blankScan_.scannedTo < end) {
        if (!IsBlank(document->characterAt(blankScan_.scannedTo)))
            blankScan_.hasText = true;
        ++blankScan_.scannedTo;
    }
    return blankScan_.hasText;
}

// What was scanned stays true while changes come after it.
void RichEdit::TextChangedAt(int position)
{
    // Changes at or after scannedTo cannot alter what was already read, so the cache stays.
    if (position < blankScan_.scannedTo)
        blankScan_ = {};
}

qreal RichEdit::LineWidth() const
{
    const QTextDocument *document = document_.data();
    const qreal textWidth = document->textWidth();
    // A document with no text width does not wrap and gets kUnwrappedWidth.
    if (textWidth <= 0)
        return kUnwrappedWidth;
    const QTextBlockFormat format = cursor_.blockFormat();
    const QTextFrameFormat frame = document->rootFrame()->frameFormat();
    // Otherwise the text width less the root frame's margins, padding and border on both sides and
    // the paragraph's own margins, at least 1.
    const qreal width = textWidth - frame.leftMargin() - frame.rightMargin() - 2 * frame.padding() -
                        2 * frame.border() - format.leftMargin() - format.rightMargin();
    return std::max<qreal>(width, 1);
}

// The control lays text out again only after an update ends, so during one the caret's paragraph is
// laid out here, on the side, at the width the control gives it.
RichEdit::CaretLineSpan RichEdit::CaretLineInParagraph() const
{
    const QTextBlock block = cursor_.block();
    const int offset = cursor_.position() - block.position();
    const auto spanOf = [](const QTextLine &line) {
        return CaretLineSpan{line.lineNumber(), line.textStart(), line.textLength()};
    };
    // Outside an update the control's own layout is current and used as is.
    if (updateDepth_ == 0 && block.layout()->lineCount() > 0) {
        const QTextLine line = block.layout()->lineForTextPosition(offset);
        if (line.isValid())
            return spanOf(line);
    }
    QTextLayout layout(block.text(), document_->defaultFont(), LayoutDevice());
    layout.setFormats(block.textFormats());
    layout.setTextOption(document_->defaultTextOption());
    const qreal width = LineWidth();
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    const QTextLine line = layout.lineForTextPosition(offset);
    return line.isValid() ? spanOf(line) : CaretLineSpan{0, 0, block.length() - 1};
}

bool RichEdit::CaretOnFirstLine() const
{
    // A caret in any paragraph after the first is not on the first line.
    if (cursor_.blockNumber() > 0)
        return false;
    if (!CaretParagraphHasText()) // blanks never wrap
        return true;
    return CaretLineInParagraph().line == 0;
}

bool RichEdit::CaretLineBlank() const
{
    if (!CaretParagraphHasText())
        return true;
    // Blanks never start a display line of their own, so the last line holds the paragraph's last text.
    if (cursor_.atBlockEnd())
        return false;
    const CaretLineSpan span = CaretLineInParagraph();
    const QTextBlock block = cursor_.block();
    const QTextDocument *document = document_.data();
    // Any non-blank character in the caret's display line makes it not blank.
    for (int i = 0; i < span.length; ++i) {
        if (!IsBlank(document->characterAt(block.position() + span.start + i)))
            return false;
    }
    return true;
}

void RichEdit::InsertText(const QString &insertedText)
{
    // unbroken_ is passed along and kept between calls; NewLine, pictures and real caret moves set
    // it back to 0.
    const QString text = WithBreakOpportunities(insertedText, unbroken_);
    TextChangedAt(cursor_.position());
    qsizetype start = 0;
    // Each \r, \n or \r\n pair becomes one NewLine, so "a\r\nb" inserts "a", one paragraph break,
    // then "b".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (i > start)
            cursor_.insertText(text.sliced(start, i - start), insertion_);
        NewLine();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        cursor_.insertText(start == 0 ? text : text.sliced(start), insertion_);
}

void RichEdit::SettleEmptyParagraph()
{
    // An empty paragraph has no character to carry a format, so its block char format is set to
    // insertion_ when they differ.
    if (document_ && cursor_.block().length() == 1 && cursor_.blockCharFormat() != insertion_)
        cursor_.setBlockCharFormat(insertion_);
}

void RichEdit::NewLine()
{
    unbroken_ = 0;
    TextChangedAt(cursor_.position());
    SettleEmptyParagraph();
    // The new paragraph copies the current block format, so alignment and indents carry on.
    cursor_.insertBlock(cursor_.blockFormat(), insertion_);
}

void RichEdit::InsertPicture(const QImage &image)
{
    unbroken_ = 0;
    TextChangedAt(cursor_.position());
    // The counter is shared by all RichEdit objects, so each picture gets its own resource name.
    static QAtomicInteger<quint64> pictureCount;
    const QString name = QStringLiteral("tessel-picture:%1").arg(pictureCount.fetchAndAddRelaxed(1) + 1);
    document_->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    cursor_.insertImage(format);
}

int RichEdit::ClientWidth() const
{
    return view_.client.width();
}

int RichEdit::ClientHeight() const
{
    return view_.client.height();
}

// Text is measured as the document's own layout measures it.
QPaintDevice *RichEdit::LayoutDevice() const
{
    return document_->documentLayout()->paintDevice();
}

qreal RichEdit::InsertionAdvance(QChar c) const
{
    // The insertion font is resolved against the default font and measured on the layout's device
    // when there is one.
    const QFont font = insertion_.font().resolve(document_->defaultFont());
    QPaintDevice *device = LayoutDevice();
    return (device ? QFontMetricsF(font, device) : QFontMetricsF(font)).horizontalAdvance(c);
}

int RichEdit::WindowColor() const
{
    return FromQColor(view_.window);
}

int RichEdit::WindowTextColor() const
{
    return FromQColor(view_.windowText);
}

void RichEdit::BeginUpdate()
{
    // Only the outermost BeginUpdate opens the edit block.
    if (updateDepth_++ > 0)
        return;
    cursor_.beginEditBlock();
}

void RichEdit::EndUpdate()
{
    // Calls at depth 0 are ignored, and only the outermost EndUpdate closes the block.
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    SettleEmptyParagraph();
    cursor_.endEditBlock();
}

void RichEdit::Clear()
{
    // Clearing the document inside an open edit block would leave the block unbalanced.
    if (updateDepth_ > 0)
        cursor_.endEditBlock();
    document_->clear();
    blankScan_ = {};
    unbroken_ = 0;
    cursor_ = QTextCursor(document_.data());
    // The block is reopened at the same depth so the pending EndUpdate calls still match.
    if (updateDepth_ > 0)
        cursor_.beginEditBlock();
    // After clearing, the insertion format goes back to the default font and size.
    insertion_ = DefaultInsertionFormat();
}

QColor RichEdit::ToQColor(int color)
{
    // 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int RichEdit::FromQColor(const QColor &color)
{
    // Packs the channels back in the same order ToQColor reads them.
    return (color.blue() << 16) | (color.green() << 8) | color.red();
}

int RichEdit::FirstIndentOf(const QTextBlockFormat &format)
{
    // A block without the property gives 0.
    return format.intProperty(kFirstIndentProperty);
}

int RichEdit::RightIndentOf(const QTextBlockFormat &format)
{
    return format.intProperty(kRightIndentProperty);
}

} // namespace tessel::help
