/*
 * Turns settings-file bytes into sections of key and value entries, and builds such text back.
 * Parse strips a UTF-8 byte-order mark and decodes through the file-name codec. It then walks the
 * lines: a header opens or reopens a section through a case-folded index, and each key line is
 * appended to the current section. Entries and Value look sections up through the same folding.
 * IniWriter collects everything in one text and encodes it only when Bytes is called.
 */
#include "config/ini_file.h"

#include "platform/file_name_codec.h"

namespace tessel {
inline namespace config {
namespace {

QString FoldedName(const QString &name)
{
    return name.toCaseFolded();
}

// One shared empty list, so Entries can return a reference even for a missing section.
const std::vector<IniEntry> &NoEntries()
{
    // Never destroyed: the settings may be saved on the way out of exit(), after destructors ran.
    static const std::vector<IniEntry> *const none = new std::vector<IniEntry>;
    return *none;
}

} // namespace

IniDocument IniDocument::Parse(const QByteArray &bytes)
{
    QByteArrayView content(bytes);
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    const QString text = platform::DecodeFileName(content.data(), content.size());

    IniDocument document;
    std::vector<IniEntry> *current = nullptr;
    qsizetype lineStart = 0;
    // The <= gives a text that ends in a line break one more pass, on an empty line that is then
    // skipped. For example, "a\n" (size 2) reads "a", then an empty line at 2, then stops at 3.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
            ++lineEnd;
        const QString line = text.mid(lineStart, lineEnd - lineStart).trimmed();
        // CR LF is one line end; a lone CR or LF is one too.
        lineStart = lineEnd + 1;
        if (lineEnd + 1 < text.size() && text[lineEnd] == u'\r' && text[lineEnd + 1] == u'\n')
            ++lineStart;

        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            const QString folded = FoldedName(name);
            const auto found = document.sectionIndex_.constFind(folded);
            if (found != document.sectionIndex_.constEnd()) {
                // current is reassigned at every header, the only place sections_ grows, so it
                // never points into storage that emplace_back has moved.
                current = &document.sections_[found.value()];
            } else {
                document.sectionIndex_.insert(folded, document.sections_.size());
                document.names_.push_back(name);
                current = &document.sections_.emplace_back();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines before the first header and lines without "=" are dropped. The first "=" splits
        // the line, so "a=b=c" gives key "a" and value "b=c".
        if (current == nullptr || equals < 0)
            continue;
        current->push_back({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return document;
}

const std::vector<IniEntry> &IniDocument::Entries(const QString &section) const
{
    const auto found = sectionIndex_.constFind(FoldedName(section));
    if (found == sectionIndex_.constEnd())
        return NoEntries();
    return sections_[found.value()];
}

std::optional<QString> IniDocument::Value(const QString &section, const QString &key) const
{
    for (const IniEntry &entry : Entries(section)) {
        // Parse keeps duplicate keys, so the first match in file order wins.
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return std::nullopt;
}

void IniWriter::Section(const QString &name)
{
    // Every section except the first one written is preceded by a blank line.
    if (!text_.isEmpty())
        text_ += QStringLiteral("\r\n");
    text_ += u'[' + name + QStringLiteral("]\r\n");
}

void IniWriter::Value(const QString &key, const QString &value)
{
    QString oneLine = value;
    oneLine.replace(u'\r', u' ').replace(u'\n', u' ');
    text_ += key + u'=' + oneLine + QStringLiteral("\r\n");
}

QByteArray IniWriter::Bytes() const
{
    return platform::EncodeFileName(text_);
}

} // namespace config
} // namespace tessel
