#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The settings file as a merge sees it: every section and key it holds, the groups with their checked
// state, and each item line split into its fields. Nothing here knows what a field or an option means,
// so options and item fields added later (and those of a newer version of the program, which this one
// does not know) are carried and merged like the others.
namespace tessel {
inline namespace config {

struct SettingsEntry
{
    QString key;
    QString value;

    friend bool operator==(const SettingsEntry &, const SettingsEntry &) = default;
};

using SettingsEntries = std::vector<SettingsEntry>;

// One "ItemN" value. Its fields are worked out when first asked for: most lines of a large file are
// only ever compared as text.
class SettingsRecord
{
public:
    SettingsRecord() = default;
    explicit SettingsRecord(QString text);
    // A record written from fields, in their order.
    static SettingsRecord FromFields(SettingsEntries fields);

    const QString &text() const { return text_; }
    // The line as this program reads and writes it: the fields it knows, in its own spelling. Fields it
    // does not know play no part.
    const QString &key() const;
    // The fields the program writes, with the values reading gives them, in the order they are written;
    // then any other "Key: value" fields the line holds (a newer version's), in the order they stand.
    const SettingsEntries &fields() const;
    // The field's value, or null when the record has no such field.
    const QString *Field(const QString &name) const;

    // The same item as far as this program can tell: the same text, or the same key.
    bool SameAs(const SettingsRecord &other) const;

private:
    QString text_;
    mutable std::optional<QString> key_;
    mutable std::optional<SettingsEntries> fields_;
};

struct SettingsGroup
{
    bool checked = false;
    // Position 0 is the title record, then the items in order.
    std::vector<SettingsRecord> records;
};

struct SettingsSection
{
    QString name;
    // Keys once each, as reading finds them (the first of a repeated key).
    SettingsEntries entries;
};

struct SettingsDocument
{
    // Every section but the groups, in file order. The checked states are kept with the groups, not in
    // "Interface".
    std::vector<SettingsSection> sections;
    std::vector<SettingsGroup> groups;

    const SettingsSection *Section(const QString &name) const;
};

// "Group" and the group's position: the name of a group's section.
QString GroupSectionName(int n);

// The field names the program writes for an item, in the order it writes them.
const std::vector<QString> &ItemFieldKeys();

// The document a settings file's bytes hold, read by the rules the program reads the file by: group
// sections from Group0 up to the first one missing or empty, empty item values skipped.
SettingsDocument ParseSettingsDocument(const QByteArray &bytes);

// The file's text for a document: its sections in order with "CheckedGroups" first in "Interface",
// then the groups, with CR LF line ends.
QByteArray SettingsDocumentText(const SettingsDocument &document);

} // namespace config
} // namespace tessel
