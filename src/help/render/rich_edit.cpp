#include "help/render/rich_edit.h"

#include "help/markup/line_breaks.h"

#include <QAbstractTextDocumentLayout>
#include <QAtomicInteger>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>

namespace tessel::help {

namespace {

constexpr int kLargestFontPoints = 1638;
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
    return color >= 0 && color <= 0xFFFFFF;
}

bool IsBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Wider than any screen, narrower than what a text layout can measure.
constexpr qreal kUnwrappedWidth = 1e6;

} // namespace

RichEdit::RichEdit(QTextEdit *edit)
    : edit_(edit)
    , cursor_(edit->textCursor())
{
    if (cursor_.hasSelection()) // clearing also drops the caret's own format, so only when needed
        cursor_.clearSelection();
    insertion_ = FormatAtCaret();
}

RichEdit::~RichEdit()
{
    while (updateDepth_ > 0)
        EndUpdate();
    if (!edit_)
        return;
    cursor_.setCharFormat(insertion_);
    edit_->setTextCursor(cursor_);
}

QTextCharFormat RichEdit::DefaultInsertionFormat() const
{
    QTextCharFormat format;
    const QFont font = edit_->document()->defaultFont();
    format.setFontFamilies({font.family()});
    format.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10.0);
    return format;
}

// What text typed at the caret would look like; a picture's format gives no text attributes.
QTextCharFormat RichEdit::FormatAtCaret() const
{
    QTextCharFormat format = DefaultInsertionFormat();
    const QTextCharFormat here = cursor_.charFormat();
    if (!here.isImageFormat() && here.objectType() == QTextFormat::NoObject)
        format.merge(here);
    return format;
}

qreal RichEdit::PointsToPixels(int points) const
{
    return points * edit_->logicalDpiX() / 72.0;
}

QString RichEdit::FontName() const
{
    const QStringList families = insertion_.fontFamilies().toStringList();
    return families.isEmpty() ? edit_->document()->defaultFont().family() : families.first();
}

void RichEdit::SetFontName(const QString &name)
{
    if (!name.isEmpty())
        insertion_.setFontFamilies({name});
}

int RichEdit::FontSize() const
{
    return qRound(insertion_.fontPointSize());
}

void RichEdit::SetFontSize(int points)
{
    if (points >= 1)
        insertion_.setFontPointSize(std::min(points, kLargestFontPoints));
}

int RichEdit::Color() const
{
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
    insertion_.setFontWeight(style.testFlag(FontStyle::Bold) ? QFont::Bold : QFont::Normal);
    insertion_.setFontItalic(style.testFlag(FontStyle::Italic));
    insertion_.setFontUnderline(style.testFlag(FontStyle::Underline));
    insertion_.setFontStrikeOut(style.testFlag(FontStyle::StrikeOut));
}

ParagraphAlignment RichEdit::Alignment() const
{
    const Qt::Alignment alignment = cursor_.blockFormat().alignment();
    if (alignment & Qt::AlignRight)
        return ParagraphAlignment::Right;
    if (alignment & Qt::AlignHCenter)
        return ParagraphAlignment::Center;
    return ParagraphAlignment::Left;
}

void RichEdit::SetAlignment(ParagraphAlignment alignment)
{
    if (Alignment() == alignment)
        return;
    QTextBlockFormat format;
    format.setAlignment(ToQtAlignment(alignment));
    cursor_.mergeBlockFormat(format);
}

void RichEdit::AppendLine(const QString &text)
{
    QTextCursor end(edit_->document());
    end.movePosition(QTextCursor::End);
    TextChangedAt(end.position());
    if (!end.block().text().isEmpty())
        end.insertBlock();
    int unbroken = 0;
    end.insertText(WithBreakOpportunities(text, unbroken));
}

int RichEdit::GetSelBackColor() const
{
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
    const int last = edit_->document()->characterCount() - 1;
    position = std::clamp(position, 0, std::max(last, 0));
    if (position == cursor_.position())
        return;
    unbroken_ = 0;
    cursor_.setPosition(position);
    insertion_ = FormatAtCaret();
}

bool RichEdit::CaretParagraphHasText() const
{
    const QTextBlock block = cursor_.block();
    const int start = block.position();
    const int end = start + block.length() - 1;
    if (blankScan_.paragraphStart != start || blankScan_.scannedTo > end)
        blankScan_ = {start, start, false};
    const QTextDocument *document = edit_->document();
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
    if (position < blankScan_.scannedTo)
        blankScan_ = {};
}

qreal RichEdit::LineWidth() const
{
    const QTextDocument *document = edit_->document();
    const qreal textWidth = document->textWidth();
    if (textWidth <= 0)
        return kUnwrappedWidth;
    const QTextBlockFormat format = cursor_.blockFormat();
    const QTextFrameFormat frame = document->rootFrame()->frameFormat();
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
    if (updateDepth_ == 0 && block.layout()->lineCount() > 0) {
        const QTextLine line = block.layout()->lineForTextPosition(offset);
        if (line.isValid())
            return spanOf(line);
    }
    QTextLayout layout(block.text(), edit_->document()->defaultFont(), edit_->viewport());
    layout.setFormats(block.textFormats());
    QTextOption option = edit_->document()->defaultTextOption();
    option.setWrapMode(edit_->wordWrapMode());
    layout.setTextOption(option);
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
    const QTextDocument *document = edit_->document();
    for (int i = 0; i < span.length; ++i) {
        if (!IsBlank(document->characterAt(block.position() + span.start + i)))
            return false;
    }
    return true;
}

void RichEdit::InsertText(const QString &insertedText)
{
    const QString text = WithBreakOpportunities(insertedText, unbroken_);
    TextChangedAt(cursor_.position());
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
    if (edit_ && cursor_.block().length() == 1 && cursor_.blockCharFormat() != insertion_)
        cursor_.setBlockCharFormat(insertion_);
}

void RichEdit::NewLine()
{
    unbroken_ = 0;
    TextChangedAt(cursor_.position());
    SettleEmptyParagraph();
    cursor_.insertBlock(cursor_.blockFormat(), insertion_);
}

void RichEdit::InsertPicture(const QImage &image)
{
    unbroken_ = 0;
    TextChangedAt(cursor_.position());
    static QAtomicInteger<quint64> pictureCount;
    const QString name = QStringLiteral("tessel-picture:%1").arg(pictureCount.fetchAndAddRelaxed(1) + 1);
    edit_->document()->addResource(QTextDocument::ImageResource, QUrl(name), QVariant(image));
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    cursor_.insertImage(format);
}

int RichEdit::ClientWidth() const
{
    return edit_->viewport()->width();
}

int RichEdit::ClientHeight() const
{
    return edit_->viewport()->height();
}

qreal RichEdit::InsertionAdvance(QChar c) const
{
    const QFont font = insertion_.font().resolve(edit_->document()->defaultFont());
    return QFontMetricsF(font, edit_->viewport()).horizontalAdvance(c);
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
    if (updateDepth_++ > 0)
        return;
    updatesWereEnabled_ = edit_->updatesEnabled();
    edit_->setUpdatesEnabled(false);
    cursor_.beginEditBlock();
}

void RichEdit::EndUpdate()
{
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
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
    blankScan_ = {};
    unbroken_ = 0;
    cursor_ = QTextCursor(edit_->document());
    if (updateDepth_ > 0)
        cursor_.beginEditBlock();
    insertion_ = DefaultInsertionFormat();
}

QColor RichEdit::ToQColor(int color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

int RichEdit::FromQColor(const QColor &color)
{
    return (color.blue() << 16) | (color.green() << 8) | color.red();
}

int RichEdit::FirstIndentOf(const QTextBlockFormat &format)
{
    return format.intProperty(kFirstIndentProperty);
}

int RichEdit::RightIndentOf(const QTextBlockFormat &format)
{
    return format.intProperty(kRightIndentProperty);
}

} // namespace tessel::help
