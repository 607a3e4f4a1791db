/*
 * Decodes arbitrary bytes as HTML entities and aborts if decoding ever lengthens the text or
 * alters text that holds no ampersand.
 */
#include "help/markup/html_entities.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView source(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray decoded = tessel::help::DecodeHTMLEntities(source);
    if (decoded.size() > source.size())
        std::abort();
    // Text without "&" passes unchanged.
    if (!source.contains('&') && decoded != source)
        std::abort();
    return 0;
}
