/*
 * Carries out rich-edit operations on a QTextEdit through a private copy of its caret and a
 * separate insertion format that the attribute setters change and that InsertText and NewLine
 * apply as they insert. Paragraph settings (alignment, indents) are merged straight into the
 * caret's paragraph, while font, colour and style only touch the insertion format until text goes
 * in. BeginUpdate and EndUpdate nest by a depth count and wrap the changes in one edit block with
 * painting off; the destructor closes any levels still open, then sets the caret back on the
 * control carrying the insertion format. Colours cross the interface as 0x00BBGGRR integers and
 * indents as points, kept in user properties beside their pixel margins.
 */
#include "help/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QAtomicInteger>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace tessel::help {

namespace {

// SetFontSize clamps to this, so asking for 2000 points gives 1638.
constexpr int kLargestFontPoints = 1638;
// The points as set are stored under these properties so FirstIndentOf and RightIndentOf return
// them exactly; the margins beside them are in pixels and would not convert back without rounding.
constexpr int kFirstIndentProperty = QTextFormat::UserProperty + 1;
constexpr int kRightIndentProperty = QTextFormat::UserProperty + 2;

// Left and any value the switch does not list both come out as AlignLeft.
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

// Negative values and any with bits above the low 24 fail, so -1 or 0x1000000 leaves a colour
// unchanged.
bool IsColorValue(int color)
{
    return color >= 0 && color <= 0xFFFFFF;
}

} // namespace

// The caret is a copy of the control's, and the insertion format starts as the format at that
// caret, so the first text added matches what the caret already sits on.
RichEdit::RichEdit(QTextEdit *edit)
    : edit_(edit)
    , cursor_(edit->textCursor())
{
    if (cursor_.hasSelection()) // clearing also drops the caret's own format, so only when needed
        cursor_.clearSelection();
    // Taken after the selection is gone, so it reflects the caret position alone.
    insertion_ = FormatAtCaret();
}

// Any update levels left open are closed first, so painting is restored and the edit block ends
// before the caret goes back.
RichEdit::~RichEdit()
{
    while (updateDepth_ > 0)
        EndUpdate();
    if (!edit_)
        return;
    // The caret carries the insertion format, so text the control adds next continues with the
    // attributes the batch ended on.
    cursor_.setCharFormat(insertion_);
    edit_->setTextCursor(cursor_);
}

QTextCharFormat RichEdit::DefaultInsertionFormat() const
{
    QTextCharFormat format;
    const QFont font = edit_->document()->defaultFont();
    format.setFontFamilies({font.family()});
    // A font set in pixels reports a point size of -1, so 10 points is used then.
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10.0);
    return format;
}

// What text typed at the caret would look like; a picture's format gives no text attributes.
QTextCharFormat RichEdit::FormatAtCaret() const
{
    QTextCharFormat format = DefaultInsertionFormat();
    const QTextCharFormat here = cursor_.charFormat();
    // Merging over the default keeps the family and size when the caret's format leaves them
    // unset.
    if (!here.isImageFormat() && here.objectType() == QTextFormat::NoObject)
        format.merge(here);
    return format;
}

qreal RichEdit::PointsToPixels(int points) const
{
    // At 96 dots per inch, 12 points give 12 * 96 / 72 = 16 pixels.
    return points * edit_->logicalDpiX() / 72.0;
}

QString RichEdit::FontName() const
{
    const QStringList families = insertion_.fontFamilies().toStringList();
    // An insertion format without families reports the document's default family.
    return families.isEmpty() ? edit_->document()->defaultFont().family() : families.first();
}

void RichEdit::SetFontName(const QString &name)
{
    if (!name.isEmpty())
        insertion_.setFontFamilies({name});
}

int RichEdit::FontSize() const
{
    // Fractional sizes round to the nearest whole point, so 10.5 reads as 11.
    return qRound(insertion_.fontPointSize());
}

void RichEdit::SetFontSize(int points)
{
    if (points >= 1)
        insertion_.setFontPointSize(std::min(points, kLargestFontPoints));
}

int RichEdit::Color() const
{
    // No foreground brush, or one with no style, counts as automatic and reads as the palette's
    // Text colour.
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
    // Heavier weights than Bold also read as bold.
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
    // All four styles are replaced: any flag not passed is switched off, so SetStyle({}) gives
    // plain text.
    insertion_.setFontWeight(style.testFlag(FontStyle::Bold) ? QFont::Bold : QFont::Normal);
    insertion_.setFontItalic(style.testFlag(FontStyle::Italic));
    insertion_.setFontUnderline(style.testFlag(FontStyle::Underline));
    insertion_.setFontStrikeOut(style.testFlag(FontStyle::StrikeOut));
}

ParagraphAlignment RichEdit::Alignment() const
{
    // Justified text has neither the right nor the centre bit and so reads as Left.
    const Qt::Alignment alignment = cursor_.blockFormat().alignment();
    if (alignment & Qt::AlignRight)
        return ParagraphAlignment::Right;
    if (alignment & Qt::AlignHCenter)
        return ParagraphAlignment::Center;
    return ParagraphAlignment::Left;
}

void RichEdit::SetAlignment(ParagraphAlignment alignment)
{
    // When the alignment is already right nothing is merged, which leaves the paragraph untouched.
    if (Alignment() == alignment)
        return;
    // A format holding only the alignment is merged, so indents and other paragraph settings stay
    // as they are.
    QTextBlockFormat format;
    format.setAlignment(ToQtAlignment(alignment));
    cursor_.mergeBlockFormat(format);
}

void RichEdit::AppendLine(const QString &text)
{
    // Works at the document's end regardless of the caret: a new paragraph begins only when the
    // last one holds text, so an empty last paragraph is filled rather than followed.
    QTextCursor end(edit_->document());
    end.movePosition(QTextCursor::End);
    if (!end.block().text().isEmpty())
        end.insertBlock();
    end.insertText(text);
}

int RichEdit::GetSelBackColor() const
{
    // Same rule as Color, with the palette's Base colour standing for automatic.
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
    // Negative indents become 0.
    points = std::max(points, 0);
    QTextBlockFormat format;
    format.setProperty(kFirstIndentProperty, points);
    // The indent is applied as the paragraph's left margin, so every line of the paragraph moves,
    // not only the first.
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
    // 1; an empty document has count 1 and allows only 0.
    const int last = edit_->document()->characterCount() - 1;
    position = std::clamp(position, 0, std::max(last, 0));
    if (position == cursor_.position())
        return;
    cursor_.setPosition(position);
    // Moving the caret replaces the insertion format with the one at the new place, so attributes
    // set before the move are lost.
    insertion_ = FormatAtCaret();
}

// Counts paragraphs, not wrapped display lines.
int RichEdit::LineFromChar(int position) const
{
    return edit_->document()->findBlock(position).blockNumber();
}

QString RichEdit::LineText(int line) const
{
    return edit_->document()->findBlockByNumber(line).text();
}

// For "a\r\nb\rc" this inserts "a", a break, "b", a break and "c": three paragraphs, since CR LF
// breaks once, whereas LF CR breaks twice.
void RichEdit::InsertText(const QString &text)
{
    qsizetype start = 0;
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
    // A paragraph of length 1 holds only its separator; its block character format then decides
    // its height, so it gets the insertion format before the caret leaves it.
    if (edit_ && cursor_.block().length() == 1 && cursor_.blockCharFormat() != insertion_)
        cursor_.setBlockCharFormat(insertion_);
}

void RichEdit::NewLine()
{
    SettleEmptyParagraph();
    // The new paragraph keeps the current alignment and indents and opens with the insertion
    // format.
    cursor_.insertBlock(cursor_.blockFormat(), insertion_);
}

void RichEdit::InsertPicture(const QImage &image)
{
    // The counter is shared by all instances and threads, so each picture gets its own resource
    // name and never replaces the image of an earlier one.
    static QAtomicInteger<quint64> pictureCount;
    const QString name = QStringLiteral("tessel-picture:%1").arg(pictureCount.fetchAndAddRelaxed(1) + 1);
    edit_->document()->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    QTextImageFormat format;
    format.setName(name);
    // The picture is drawn at the image's own size in pixels.
    format.setWidth(image.width());
    format.setHeight(image.height());
    cursor_.insertImage(format);
}

int RichEdit::ClientWidth() const
{
    // The viewport is the area the text is drawn in, without frame or scroll bars.
    return edit_->viewport()->width();
}

int RichEdit::ClientHeight() const
{
    return edit_->viewport()->height();
}

int RichEdit::UnderscoreWidth() const
{
    // The underscore's advance in the application font, never less than 1.
    return std::max(1, QFontMetrics(QGuiApplication::font(), edit_).horizontalAdvance(u'_'));
}

int RichEdit::WindowColor() const
{
    return FromQColor(edit_->palette().color(QPalette::Base));
}

int RichEdit::WindowTextColor() const
{
    return FromQColor(edit_->palette().color(QPalette::Text));
}

void RichEdit::BeginUpdate()
{
    // Only the outermost call does the work; inner calls just raise the depth.
    if (updateDepth_++ > 0)
        return;
    // The earlier state is kept so EndUpdate restores it instead of always turning painting on.
    updatesWereEnabled_ = edit_->updatesEnabled();
    edit_->setUpdatesEnabled(false);
    cursor_.beginEditBlock();
}

void RichEdit::EndUpdate()
{
    // An EndUpdate with no open level does nothing.
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    // Settling before the block closes makes the empty paragraph's format part of the same edit.
    SettleEmptyParagraph();
    cursor_.endEditBlock();
    if (edit_)
        edit_->setUpdatesEnabled(updatesWereEnabled_);
}

void RichEdit::Clear()
{
    // Clearing the document inside an open edit block would leave the block unbalanced.
    if (updateDepth_ > 0)
        cursor_.endEditBlock();
    edit_->document()->clear();
    cursor_ = QTextCursor(edit_->document());
    // Reopening keeps the block balanced with the EndUpdate calls still to come.
    if (updateDepth_ > 0)
        cursor_.beginEditBlock();
    insertion_ = DefaultInsertionFormat();
}

QColor RichEdit::ToQColor(int color)
{
    // 0x0080FF gives red 0xFF, green 0x80 and blue 0: the low byte is red.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int RichEdit::FromQColor(const QColor &color)
{
    // Alpha is dropped; each channel takes 8 bits in 0x00BBGGRR order.
    return (color.blue() << 16) | (color.green() << 8) | color.red();
}

int RichEdit::FirstIndentOf(const QTextBlockFormat &format)
{
    // A paragraph never indented through this class has no property and reads 0.
    return format.intProperty(kFirstIndentProperty);
}

int RichEdit::RightIndentOf(const QTextBlockFormat &format)
{
    return format.intProperty(kRightIndentProperty);
}

} // namespace tessel::help
