/*
 * Implements RichEditAttributes with public fields. A style-rule test can set the starting
 * attributes, run the rules, and then read back the font, size, colour, style, alignment and every
 * appended line directly.
 */
#pragma once

#include "help/markup/rich_edit_attributes.h"

#include <QStringList>

namespace tessel::help::test {

// Insertion attributes held in plain fields, for style-rule tests that need no window.
class RecordingAttributes final : public RichEditAttributes
{
public:
    QString FontName() const override { return fontName; }
    void SetFontName(const QString &name) override { fontName = name; }
    int FontSize() const override { return fontSize; }
    void SetFontSize(int points) override { fontSize = points; }
    int Color() const override { return color; }
    void SetColor(int value) override { color = value; }
    FontStyles Style() const override { return style; }
    void SetStyle(FontStyles value) override { style = value; }
    ParagraphAlignment Alignment() const override { return alignment; }
    void SetAlignment(ParagraphAlignment value) override { alignment = value; }
    void AppendLine(const QString &text) override { lines.append(text); }

    // These are the values a test sees before any setter runs; a test may also overwrite the
    // fields directly to set up its own starting state.
    QString fontName = QStringLiteral("Tahoma");
    int fontSize = 10;
    int color = 0;
    FontStyles style;
    ParagraphAlignment alignment = ParagraphAlignment::Left;
    QStringList lines;
};

} // namespace tessel::help::test
