/*
 * Feeds arbitrary bytes, read as ANSI text, to the help viewer's style-sheet parser and checks
 * rules that must hold for any input. The debug dump must write exactly one line per element and
 * per property, plus three. Every stored selector must apply and answer a query without failing.
 * The whole input, parsed as an HTML colour, must give a value from -1 up to 0xFFFFFF. Attributes
 * keeps the formatting in public fields, so the checks can read what the rules set.
 */
#include "help/markup/ansi_text.h"
#include "help/markup/css.h"
#include "help/markup/html_color.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Holds attributes in fields, so applying rules needs no window.
class Attributes final : public tessel::help::RichEditAttributes
{
public:
    QString FontName() const override { return name; }
    void SetFontName(const QString &value) override { name = value; }
    int FontSize() const override { return size; }
    void SetFontSize(int value) override { size = value; }
    int Color() const override { return color; }
    void SetColor(int value) override { color = value; }
    tessel::help::FontStyles Style() const override { return style; }
    void SetStyle(tessel::help::FontStyles value) override { style = value; }
    tessel::help::ParagraphAlignment Alignment() const override { return alignment; }
    void SetAlignment(tessel::help::ParagraphAlignment value) override { alignment = value; }
    // Counts lines without keeping them, because the check on the dump needs only how many were
    // written.
    void AppendLine(const QString &) override { ++lines; }

    QString name;
    int size = 10;
    int color = 0;
    tessel::help::FontStyles style;
    tessel::help::ParagraphAlignment alignment = tessel::help::ParagraphAlignment::Left;
    int lines = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tessel::help;
    const QString text = FromAnsi(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    TCSS css;
    css.LoadCSSFromString(text);
    Attributes attributes;
    css.Debug_OutputAllCSSToRichEdit(attributes);
    // For example, 2 elements with 5 properties must give 10 lines; any other count aborts, so the
    // fuzzer reports the input.
    if (attributes.lines != css.NumElements() + css.NumProperties() + 3)
        std::abort();
    // Every selector that was stored can be applied and queried.
    for (const TCSS::Entry &element : css.elements()) {
        // The selector's own text goes in all three positions, so each lookup gets a name known to
        // be stored.
        css.DoCSS(attributes, element.text, element.text, element.text);
        css.GetValueFromCSS(element.text, QStringLiteral("WIDTH"), QStringLiteral("CLASS"));
    }
    // The same input is also tried as a colour; any result from -1 up to the largest 24-bit value
    // passes.
    const int color = ParseHTMLColor(text);
    if (color < -1 || color > 0xFFFFFF)
        std::abort();
    return 0;
}
