#include "config/settings_document.h"

#include "config/group_table.h"
#include "config/ini_file.h"
#include "config/item_value_string.h"

namespace tessel {
inline namespace config {
namespace {

const QString kInterface = QStringLiteral("Interface");
const QString kCheckedGroups = QStringLiteral("CheckedGroups");

bool IsFieldName(QStringView name)
{
    if (name.isEmpty() || !name.front().isLetter() || name.front().unicode() > 0x7f)
        return false;
    for (QChar c : name) {
        if (c.unicode() > 0x7f || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

// "Key: value" pieces of an item value, as the program writes them: the value after the colon without
// the blanks and colons that follow it or the blanks that end it.
void AppendFieldPieces(const QString &text, SettingsEntries &fields, const std::vector<QString> &skipped)
{
    for (QStringView piece : QStringView(text).split(u';')) {
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0)
            continue;
        const QStringView key = piece.first(colon).trimmed();
        if (!IsFieldName(key))
            continue;
        const QString name = key.toString();
        const auto named = [&name](const SettingsEntry &entry) { return entry.key == name; };
        if (std::find(skipped.begin(), skipped.end(), name) != skipped.end() ||
            std::find_if(fields.begin(), fields.end(), named) != fields.end())
            continue;
        qsizetype start = colon + 1;
        while (start < piece.size() && (piece[start] == u' ' || piece[start] == u':'))
            ++start;
        qsizetype end = piece.size();
        while (end > start && piece[end - 1] == u' ')
            --end;
        fields.push_back({name, piece.sliced(start, end - start).toString()});
    }
}

// The fields of a line the program wrote itself: "Key: value" pieces joined by "; " and ended by ";".
// Values read back never hold a ";" (reading ends a field there), so the pieces split cleanly.
SettingsEntries WrittenFields(const QString &written)
{
    SettingsEntries fields;
    QStringView body(written);
    if (body.endsWith(u';'))
        body.chop(1);
    for (QStringView piece : body.split(QStringLiteral("; "))) {
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0)
            continue;
        const QStringView value = piece.sliced(colon + 1);
        fields.push_back(
            {piece.first(colon).toString(), (value.startsWith(u' ') ? value.sliced(1) : value).toString()});
    }
    return fields;
}

void WriteEntries(IniWriter &ini, const SettingsEntries &entries)
{
    for (const SettingsEntry &entry : entries)
        ini.Value(entry.key, entry.value);
}

} // namespace

QString GroupSectionName(int n)
{
    return QStringLiteral("Group") + QString::number(n);
}

const std::vector<QString> &ItemFieldKeys()
{
    // Never destroyed: the settings may be saved on the way out of exit(), after destructors ran.
    static const std::vector<QString> *const keys = [] {
        auto *names = new std::vector<QString>;
        for (const SettingsEntry &field : WrittenFields(itemdatastring(titemrecord())))
            names->push_back(field.key);
        return names;
    }();
    return *keys;
}

SettingsRecord::SettingsRecord(QString text)
    : text_(std::move(text))
{}

SettingsRecord SettingsRecord::FromFields(SettingsEntries fields)
{
    QString text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        text += fields[i].key + QStringLiteral(": ") + fields[i].value;
        text += i + 1 < fields.size() ? QStringLiteral("; ") : QStringLiteral(";");
    }
    return SettingsRecord(text);
}

const QString &SettingsRecord::key() const
{
    // Reading turns the line into a record and writing puts it back, so two spellings of one value
    // ("Enabled" missing, or "Enabled: 1") give one key.
    if (!key_)
        key_ = itemdatastring(ItemRecordFromString(text_));
    return *key_;
}

const SettingsEntries &SettingsRecord::fields() const
{
    if (!fields_) {
        SettingsEntries fields = WrittenFields(key());
        AppendFieldPieces(text_, fields, ItemFieldKeys());
        fields_ = std::move(fields);
    }
    return *fields_;
}

const QString *SettingsRecord::Field(const QString &name) const
{
    for (const SettingsEntry &field : fields()) {
        if (field.key == name)
            return &field.value;
    }
    return nullptr;
}

bool SettingsRecord::SameAs(const SettingsRecord &other) const
{
    return text_ == other.text_ || key() == other.key();
}

const SettingsSection *SettingsDocument::Section(const QString &name) const
{
    for (const SettingsSection &section : sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

SettingsDocument ParseSettingsDocument(const QByteArray &bytes)
{
    const IniDocument ini = IniDocument::Parse(bytes);
    SettingsDocument document;

    // Groups as reading takes them.
    for (int n = 0; n < kGroupSlots; ++n) {
        const std::vector<IniEntry> &entries = ini.Entries(GroupSectionName(n));
        if (entries.empty())
            break;
        SettingsGroup &group = document.groups.emplace_back();
        for (const IniEntry &entry : entries) {
            if (!entry.value.isEmpty())
                group.records.emplace_back(entry.value);
        }
        if (group.records.empty())
            group.records.emplace_back(itemdatastring(titemrecord()));
    }
    // Group sections beyond a gap are never read, and are not kept either: written back beside a table
    // that has grown to them, they would be read as groups, or stand in for the table's own.
    const auto isGroupSection = [](const QString &name) {
        if (!name.startsWith(QLatin1String("Group"), Qt::CaseInsensitive))
            return false;
        bool isNumber = false;
        const int n = name.mid(5).toInt(&isNumber);
        return isNumber && n >= 0 && n < kGroupSlots &&
               GroupSectionName(n).compare(name, Qt::CaseInsensitive) == 0;
    };
    const QString checks = ini.Value(kInterface, kCheckedGroups).value_or(QString());
    for (std::size_t g = 0; g < document.groups.size(); ++g)
        document.groups[g].checked = static_cast<qsizetype>(g) < checks.size() && checks[g] == u'1';

    for (const QString &name : ini.SectionNames()) {
        if (isGroupSection(name))
            continue;
        SettingsSection section{name, {}};
        const bool interface = name.compare(kInterface, Qt::CaseInsensitive) == 0;
        for (const IniEntry &entry : ini.Entries(name)) {
            if (interface && entry.key.compare(kCheckedGroups, Qt::CaseInsensitive) == 0)
                continue;
            const auto sameKey = [&entry](const SettingsEntry &kept) {
                return kept.key.compare(entry.key, Qt::CaseInsensitive) == 0;
            };
            if (std::none_of(section.entries.begin(), section.entries.end(), sameKey))
                section.entries.push_back({entry.key, entry.value});
        }
        document.sections.push_back(std::move(section));
    }
    return document;
}

QByteArray SettingsDocumentText(const SettingsDocument &document)
{
    QString checks;
    for (const SettingsGroup &group : document.groups)
        checks += group.checked ? u'1' : u'0';

    IniWriter ini;
    bool interfaceWritten = false;
    for (const SettingsSection &section : document.sections) {
        ini.Section(section.name);
        if (section.name.compare(kInterface, Qt::CaseInsensitive) == 0) {
            ini.Value(kCheckedGroups, checks);
            interfaceWritten = true;
        }
        WriteEntries(ini, section.entries);
    }
    if (!interfaceWritten && !document.groups.empty()) {
        ini.Section(kInterface);
        ini.Value(kCheckedGroups, checks);
    }
    for (std::size_t g = 0; g < document.groups.size(); ++g) {
        ini.Section(GroupSectionName(static_cast<int>(g)));
        const std::vector<SettingsRecord> &records = document.groups[g].records;
        for (std::size_t i = 0; i < records.size(); ++i)
            ini.Value(QStringLiteral("Item") + QString::number(i), records[i].text());
    }
    return ini.Bytes();
}

} // namespace config
} // namespace tessel
