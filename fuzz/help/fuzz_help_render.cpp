#include "help/markup/ansi_text.h"
#include "help/render/html_renderer.h"
#include "help/render/rich_edit.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

QTextDocument *display = nullptr;

} // namespace

// The system font library keeps its caches until exit; that is not a leak of the renderer.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // No text width: the document is built exactly as on screen, without laying out every input.
    display = new QTextDocument;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tessel::help;
    const QString html = FromAnsi(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    TLinkTable links;
    {
        RichEdit edit(*display, QTextCursor(display), RichEditView{QSize(600, 400)});
        RenderHTML(edit, html, true, 0xFF0000, QString(), links, 20);
    }
    const int length = int(display->characterCount());
    for (const TLinkTableItem &item : links) {
        if (item.entry.start < 0 || item.entry.start >= length || item.entry.kind > kImagePlaceholder)
            std::abort();
    }
    return 0;
}
