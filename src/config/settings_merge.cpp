/*
 * Merges three versions of the settings document: base, the version both programs started from;
 * ours, this program's; and theirs, the other program's. MergeSettings merges the option sections
 * key by key, then the group lists. MergeGroupLists matches each side's groups to base's groups
 * with MatchGroups and lays out the result with MergeLists. For each group all three hold,
 * MergeGroups does the same with the items, and MergeRecords merges single records field by field.
 * Throughout, a side that changed something beats a side that did not, and ours wins where both
 * changed it. Conflicts are collected as lines of text for the user.
 */
#include "config/settings_merge.h"

#include "config/group_table.h"
#include "config/sequence_matching.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>

namespace tessel {
inline namespace config {
namespace {

const QString kTitle = QStringLiteral("Title");
const QString kSource = QStringLiteral("Source");
const QString kDest = QStringLiteral("Dest");
const QString kPropagateDeletions = QStringLiteral("PropagateDeletions");

// Ordered from least to most change, which Worse relies on.
enum class Change {
    None,
    ResetOnly, // only "propagate deletions only once" set back after its run
    Real,
};

// Null stands for a missing field. Two nulls are the same, but a null and any string, even an
// empty one, differ.
bool SameValue(const QString *a, const QString *b)
{
    return a == b || (a && b && *a == *b);
}

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString TitleOf(const SettingsRecord &record)
{
    const QString *title = record.Field(kTitle);
    return title ? *title : QString();
}

// A field one side does not hold counts as unchanged by it.
Change ChangeOf(const SettingsRecord &base, const SettingsRecord &side)
{
    // Records with the same text are unchanged, and their fields are never split. Otherwise a
    // field changes when side's value differs from base's or base lacks the field. ResetOnly needs
    // every changed field to be PropagateDeletions going from "1" to "0"; that reset plus a new
    // Dest gives Real.
    if (side.text() == base.text())
        return Change::None;
    bool changed = false;
    bool onlyReset = true;
    for (const SettingsEntry &field : side.fields()) {
        const QString *was = base.Field(field.key);
        if (was && *was == field.value)
            continue;
        changed = true;
        if (!(field.key == kPropagateDeletions && was && *was == u"1" && field.value == u"0"))
            onlyReset = false;
    }
    if (!changed)
        return Change::None;
    return onlyReset ? Change::ResetOnly : Change::Real;
}

Change Worse(Change a, Change b)
{
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

Change ChangeOf(const SettingsGroup &base, const SettingsGroup &side)
{
    // Any difference in checked state or in the number of records is Real. Otherwise the records
    // are compared position by position, the worst change wins, and the loop stops at the first
    // Real.
    if (side.checked != base.checked || side.records.size() != base.records.size())
        return Change::Real;
    Change change = Change::None;
    for (std::size_t i = 0; i < base.records.size() && change != Change::Real; ++i)
        change = Worse(change, ChangeOf(base.records[i], side.records[i]));
    return change;
}

// what names the record in a conflict; asked for only then, since naming reads the record's fields.
SettingsRecord MergeRecords(const SettingsRecord &base, const SettingsRecord &ours,
                            const SettingsRecord &theirs, const std::function<QString()> &what,
                            QStringList &conflicts)
{
    // When ours left the record as it was, theirs is returned as it stands, text and all.
    if (ours.text() == base.text())
        return theirs;
    // The field names are gathered in first-seen order, ours first, so the merged record keeps
    // ours' field order and the other fields follow.
    std::vector<QString> names;
    for (const SettingsRecord *record : {&ours, &base, &theirs}) {
        for (const SettingsEntry &field : record->fields()) {
            if (std::find(names.begin(), names.end(), field.key) == names.end())
                names.push_back(field.key);
        }
    }
    SettingsEntries merged;
    QStringList both;
    for (const QString &name : names) {
        const QString *was = base.Field(name);
        // A side without a field keeps base's value, so a merge never drops a field. Where ours
        // equals base, theirs' value is taken; otherwise ours' value wins, noted as a conflict
        // when theirs changed it to something else. Example: base Dest "a", ours "b", theirs "c"
        // gives "b" and names Dest.
        const QString *ourValue = ours.Field(name) ? ours.Field(name) : was;
        const QString *theirValue = theirs.Field(name) ? theirs.Field(name) : was;
        const QString *value = ourValue;
        if (SameValue(ourValue, was))
            value = theirValue;
        else if (!SameValue(theirValue, was) && !SameValue(theirValue, ourValue))
            both.append(name);
        if (value)
            merged.push_back({name, *value});
    }
    // what is called at most once per record, not once per field.
    if (!both.isEmpty())
        conflicts.append(what() + QStringLiteral(": changed differently by both programs (") +
                         both.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // Returning ours or theirs itself keeps its exact text, spelling and unknown fields included,
    // when the merge equals its fields. Only a mix is rewritten through FromFields.
    if (merged == ours.fields())
        return ours;
    if (merged == theirs.fields())
        return theirs;
    return SettingsRecord::FromFields(std::move(merged));
}

// How the merge treats one kind of element of a list (groups of the table, items of a group).
template <typename Element>
struct ElementRules
{
    std::function<Change(const Element &base, const Element &side)> change;
    std::function<Element(const Element &base, const Element &ours, const Element &theirs)> merge;
    std::function<QString(const Element &)> describe;
};

// Turns side-to-base indexes into base-to-side indexes; a base element that nothing matched gets
// -1. For example, toBase [1,-1,0] with three base elements gives [2,0,-1].
std::vector<int> Inverse(const std::vector<int> &toBase, std::size_t baseCount)
{
    std::vector<int> fromBase(baseCount, -1);
    for (std::size_t i = 0; i < toBase.size(); ++i) {
        if (toBase[i] >= 0)
            fromBase[static_cast<std::size_t>(toBase[i])] = static_cast<int>(i);
    }
    return fromBase;
}

// True when the matched base indexes, with the unmatched ones skipped, do not keep rising.
// [0,-1,2] is in order; [2,0] is reordered.
bool Reordered(const std::vector<int> &toBase)
{
    int last = -1;
    for (int base : toBase) {
        if (base < 0)
            continue;
        if (base < last)
            return true;
        last = base;
    }
    return false;
}

// Merges two versions of a list given which base element each of their elements is. The order is the
// order of the side that reordered (ours when both did, or neither); the other side's elements that
// order lacks follow the element they follow on their own side.
// addedByTheirs, when given, tells for each merged element whether only the other program has it.
template <typename Element>
std::vector<Element> MergeLists(const std::vector<Element> &base, const std::vector<Element> &ours,
                                const std::vector<Element> &theirs, const std::vector<int> &oursToBase,
                                const std::vector<int> &theirsToBase, const ElementRules<Element> &rules,
                                QStringList &conflicts, std::vector<bool> *addedByTheirs = nullptr)
{
    const std::vector<int> baseToOurs = Inverse(oursToBase, base.size());
    const std::vector<int> baseToTheirs = Inverse(theirsToBase, base.size());

    // What becomes of each base element: merged, kept as ours has it, or gone.
    std::vector<std::optional<Element>> kept(base.size());
    // Held by both sides: merged. Deleted by theirs: dropped unless ours changed it for Real, so a
    // ResetOnly change does not save it. Deleted by ours: stays deleted, with a conflict noted
    // only for a Real change by theirs. Deleted by both: gone without a word.
    for (std::size_t b = 0; b < base.size(); ++b) {
        const int o = baseToOurs[b];
        const int t = baseToTheirs[b];
        if (o >= 0 && t >= 0) {
            kept[b] = rules.merge(base[b], ours[o], theirs[t]);
        } else if (o >= 0) {
            if (rules.change(base[b], ours[o]) == Change::Real) {
                kept[b] = ours[o];
                conflicts.append(rules.describe(ours[o]) +
                                 QStringLiteral(": deleted by the other program, changed here; kept"));
            }
        } else if (t >= 0 && rules.change(base[b], theirs[t]) == Change::Real) {
            conflicts.append(rules.describe(theirs[t]) +
                             QStringLiteral(": changed by the other program, deleted here"));
        }
    }

    // The result as places: a base element (by index), or an element only one side has.
    struct Place
    {
        // base is set for a kept base element, and added for an element only one side has.
        // addedbylead marks the lead's own additions, which the follower's elements are placed
        // after.
        int base = -1;
        const Element *added = nullptr;
        bool addedbylead = false;
    };
    // Ours leads unless only theirs reordered. A reorder by one side alone survives, and ours'
    // order wins when both reordered.
    const bool theirsLead = Reordered(theirsToBase) && !Reordered(oursToBase);
    const std::vector<Element> &lead = theirsLead ? theirs : ours;
    const std::vector<int> &leadToBase = theirsLead ? theirsToBase : oursToBase;
    const std::vector<Element> &follower = theirsLead ? ours : theirs;
    const std::vector<int> &followerToBase = theirsLead ? oursToBase : theirsToBase;

    std::vector<Place> places;
    std::vector<int> placeOfBase(base.size(), -1); // where each kept base element stands in places
    // Lead elements whose base element was not kept are left out; the lead's own additions go in
    // as they stand.
    for (std::size_t i = 0; i < lead.size(); ++i) {
        const int b = leadToBase[i];
        if (b < 0) {
            places.push_back({-1, &lead[i], true});
        } else if (kept[static_cast<std::size_t>(b)]) {
            placeOfBase[static_cast<std::size_t>(b)] = static_cast<int>(places.size());
            places.push_back({b, nullptr});
        }
    }
    // cursor is the place the next follower element goes after. At -1, follower additions that
    // come before every shared element go to the front.
    int cursor = -1;
    for (std::size_t i = 0; i < follower.size(); ++i) {
        const int b = followerToBase[i];
        if (b >= 0 && !kept[static_cast<std::size_t>(b)])
            continue;
        if (const int at = b >= 0 ? placeOfBase[static_cast<std::size_t>(b)] : -1; at >= 0) {
            // After what the leading side added behind the same element.
            cursor = at;
            while (cursor + 1 < static_cast<int>(places.size()) && places[cursor + 1].addedbylead)
                ++cursor;
            continue;
        }
        // Otherwise the element goes in after the cursor. Example: lead [A, X, B] with X its own,
        // follower [A, Y, B]: A moves the cursor past X to 1, Y goes in at 2, giving [A, X, Y, B].
        // This also places a kept base element that the lead lacks.
        ++cursor;
        places.insert(places.begin() + cursor, b >= 0 ? Place{b, nullptr} : Place{-1, &follower[i]});
        // Few elements come from the follower alone; moving the places behind them is cheap enough.
        for (int &place : placeOfBase) {
            if (place >= cursor)
                ++place;
        }
        if (b >= 0)
            placeOfBase[static_cast<std::size_t>(b)] = cursor;
    }

    std::vector<Element> merged;
    merged.reserve(places.size());
    if (addedByTheirs)
        addedByTheirs->clear();
    for (const Place &place : places) {
        // Additions are copied from their side unmerged; base elements come from kept.
        merged.push_back(place.added ? *place.added : *kept[static_cast<std::size_t>(place.base)]);
        if (addedByTheirs)
            addedByTheirs->push_back(place.added && place.addedbylead == theirsLead);
    }
    return merged;
}

// Items are known by two of source, destination and title (an empty value tells nothing).
int ItemLikeness(const SettingsRecord &side, const SettingsRecord &base)
{
    const auto same = [&](const QString &name) {
        const QString *a = side.Field(name);
        const QString *b = base.Field(name);
        return a && b && !a->isEmpty() && *a == *b;
    };
    const bool source = same(kSource);
    const bool dest = same(kDest);
    const bool title = same(kTitle);
    if (int(source) + int(dest) + int(title) < 2)
        return 0;
    int likeness = 40 * int(source) + 40 * int(dest) + 30 * int(title);
    for (const SettingsEntry &field : side.fields()) {
        const QString *was = base.Field(field.key);
        if (was && *was == field.value)
            ++likeness;
    }
    return likeness;
}

std::vector<SettingsRecord> Items(const SettingsGroup &group)
{
    // Record 0 is the title record. The group passed in must hold at least that record.
    return std::vector<SettingsRecord>(group.records.begin() + 1, group.records.end());
}

std::vector<int> MatchItems(const std::vector<SettingsRecord> &side, const std::vector<SettingsRecord> &base)
{
    SequenceMatching matching;
    matching.sidecount = static_cast<int>(side.size());
    matching.basecount = static_cast<int>(base.size());
    // Gives MatchToBase three tests: the same text, the same key (the program's own spelling), and
    // likeness for items changed in between. MergeLists reads its result as a base index for each
    // side item, negative for none.
    matching.same = [&](int s, int b) { return side[s].text() == base[b].text(); };
    matching.sidekey = [&](int s) -> const QString & { return side[s].key(); };
    matching.basekey = [&](int b) -> const QString & { return base[b].key(); };
    matching.likeness = [&](int s, int b) { return ItemLikeness(side[s], base[b]); };
    return MatchToBase(matching);
}

SettingsGroup MergeGroups(const SettingsGroup &base, const SettingsGroup &ours, const SettingsGroup &theirs,
                          QStringList &conflicts)
{
    // The group is named after ours' title, even when the merge changes that title.
    QString groupName = QStringLiteral("group ") + Quoted(TitleOf(ours.records.front()));
    SettingsGroup merged;
    // Merged like a field: ours' state when ours changed it, otherwise theirs'.
    merged.checked = ours.checked == base.checked ? theirs.checked : ours.checked;
    merged.records.push_back(MergeRecords(
        base.records.front(), ours.records.front(), theirs.records.front(),
        [&groupName]() -> QString { return groupName; }, conflicts));

    const std::vector<SettingsRecord> baseItems = Items(base);
    const std::vector<SettingsRecord> ourItems = Items(ours);
    const std::vector<SettingsRecord> theirItems = Items(theirs);
    ElementRules<SettingsRecord> rules;
    rules.change = [](const SettingsRecord &b, const SettingsRecord &side) { return ChangeOf(b, side); };
    rules.describe = [&groupName](const SettingsRecord &item) -> QString {
        return groupName + QStringLiteral(", item ") + Quoted(TitleOf(item));
    };
    // rules is captured by reference so that describe can be used; it lives until MergeLists
    // returns.
    rules.merge = [&](const SettingsRecord &b, const SettingsRecord &o, const SettingsRecord &t) {
        return MergeRecords(
            b, o, t, [&] { return rules.describe(o); }, conflicts);
    };
    const std::vector<SettingsRecord> items =
        MergeLists(baseItems, ourItems, theirItems, MatchItems(ourItems, baseItems),
                   MatchItems(theirItems, baseItems), rules, conflicts);
    // The merged title record stays first, with the merged items after it.
    merged.records.insert(merged.records.end(), items.begin(), items.end());
    return merged;
}

// What identifies an item in another version of its group: two of source, destination and title.
std::vector<QString> ItemIdentities(const SettingsRecord &item)
{
    std::vector<QString> identities;
    // Each identity is a kind tag and two values joined by 0x1f. The tag keeps a
    // source-destination pair apart from a title-source pair with the same text.
    const QChar unit(0x1f);
    const auto pair = [&](const char *kind, const QString &first, const QString &second) {
        const QString *a = item.Field(first);
        const QString *b = item.Field(second);
        if (a && b && !a->isEmpty() && !b->isEmpty())
            identities.push_back(QLatin1String(kind) + unit + *a + unit + *b);
    };
    pair("SD", kSource, kDest);
    pair("TS", kTitle, kSource);
    pair("TD", kTitle, kDest);
    return identities;
}

// What a group holds, for knowing it in another version of the table.
struct GroupContent
{
    QString key;
    QSet<QString> itemkeys;
    QSet<QString> itemidentities;

    explicit GroupContent(const SettingsGroup &group)
    {
        // key joins the title record's key and every item's key with 0x1e, so groups with the same
        // records in the same spelling and order share it.
        key = group.records.front().key();
        for (std::size_t i = 1; i < group.records.size(); ++i) {
            const SettingsRecord &item = group.records[i];
            itemkeys.insert(item.key());
            key += QChar(0x1e) + item.key();
            for (const QString &identity : ItemIdentities(item))
                itemidentities.insert(identity);
        }
    }

    // How many of group's items this group holds, unchanged or known by their identity.
    int ItemsInCommon(const SettingsGroup &group) const
    {
        // An item counts once, whether it is found by its key or by any of its identities.
        int common = 0;
        for (std::size_t i = 1; i < group.records.size(); ++i) {
            const SettingsRecord &item = group.records[i];
            const std::vector<QString> identities = ItemIdentities(item);
            if (itemkeys.contains(item.key()) ||
                std::any_of(identities.begin(), identities.end(),
                            [this](const QString &identity) { return itemidentities.contains(identity); }))
                ++common;
        }
        return common;
    }
};

bool IsRegistryEntry(const SettingsGroup &group)
{
    // Both the title and a source starting with the registry marker must match, so a user group
    // with the same title is not the entry.
    const QString *source = group.records.front().Field(kSource);
    return TitleOf(group.records.front()) == RegistryEntryTitle() && source &&
           source->startsWith(RegistryMarker());
}

std::vector<int> MatchGroups(const std::vector<SettingsGroup> &side, const std::vector<SettingsGroup> &base)
{
    std::vector<std::optional<GroupContent>> sideContent(side.size());
    std::vector<std::optional<GroupContent>> baseContent(base.size());
    // A GroupContent is built on first use and cached by index, because the matcher may ask about
    // many pairs.
    const auto content = [](std::vector<std::optional<GroupContent>> &cache,
                            const std::vector<SettingsGroup> &groups, int i) -> const GroupContent & {
        auto &cached = cache[static_cast<std::size_t>(i)];
        if (!cached)
            cached.emplace(groups[static_cast<std::size_t>(i)]);
        return *cached;
    };

    SequenceMatching matching;
    matching.sidecount = static_cast<int>(side.size());
    matching.basecount = static_cast<int>(base.size());
    // Same only when every record, the title included, has the same text in the same place.
    matching.same = [&](int s, int b) {
        const auto &a = side[s].records;
        const auto &c = base[b].records;
        return a.size() == c.size() &&
               std::equal(a.begin(), a.end(), c.begin(),
                          [](const auto &x, const auto &y) { return x.text() == y.text(); });
    };
    matching.sidekey = [&](int s) -> const QString & { return content(sideContent, side, s).key; };
    matching.basekey = [&](int b) -> const QString & { return content(baseContent, base, b).key; };
    // A group is known by its items: at least one in common, and half of the smaller group's.
    matching.likeness = [&](int s, int b) {
        // common counts side's items found in base; smaller is the smaller group's item count.
        // Example: 4 side items, 6 base items, 2 in common: 2*2 is not below 4, so the likeness is
        // 4*2 = 8, or 10 with the same title key.
        const int common = content(baseContent, base, b).ItemsInCommon(side[s]);
        const int smaller = static_cast<int>(std::min(side[s].records.size(), base[b].records.size())) - 1;
        if (common == 0 || common * 2 < smaller)
            return 0;
        const bool sameTitle = side[s].records.front().key() == base[b].records.front().key();
        return 4 * common + (sameTitle ? 2 : 0);
    };
    // A group without items is known by its place; the registry entry always by its own.
    matching.pairable = [&](int s, int b) {
        // Two groups may be paired without likeness when neither has items, or when both are the
        // registry entry.
        return (side[s].records.size() == 1 && base[b].records.size() == 1) ||
               (IsRegistryEntry(side[s]) && IsRegistryEntry(base[b]));
    };
    return MatchToBase(matching);
}

std::vector<SettingsGroup> MergeGroupLists(std::vector<SettingsGroup> base,
                                           const std::vector<SettingsGroup> &ours,
                                           const std::vector<SettingsGroup> &theirs, QStringList &conflicts)
{
    // A table read from no file (the first start) has no registry entry; both programs then added the
    // same one, which is one group and must stay one.
    if ((base.empty() || !IsRegistryEntry(base.front())) && !theirs.empty() &&
        IsRegistryEntry(theirs.front()))
        base.insert(base.begin(), theirs.front());

    ElementRules<SettingsGroup> rules;
    rules.change = [](const SettingsGroup &b, const SettingsGroup &side) { return ChangeOf(b, side); };
    rules.describe = [](const SettingsGroup &group) -> QString {
        return QStringLiteral("group ") + Quoted(TitleOf(group.records.front()));
    };
    rules.merge = [&conflicts](const SettingsGroup &b, const SettingsGroup &o, const SettingsGroup &t) {
        return MergeGroups(b, o, t, conflicts);
    };
    std::vector<bool> addedByTheirs;
    std::vector<SettingsGroup> merged =
        MergeLists(base, ours, theirs, MatchGroups(ours, base), MatchGroups(theirs, base), rules, conflicts,
                   &addedByTheirs);

    // The table has room for so many groups; what the other program added beyond that is left out.
    const std::size_t room = std::max<std::size_t>(kMaxGroups, ours.size());
    for (std::size_t g = merged.size(); g-- > 0 && merged.size() > room;) {
        if (!addedByTheirs[g])
            continue;
        conflicts.append(rules.describe(merged[g]) +
                         QStringLiteral(": added by the other program, no room left in the table"));
        merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(g));
    }
    return merged;
}

// Section names compare without regard to case, as in ParseSettingsDocument.
const SettingsSection *FindSection(const std::vector<SettingsSection> &sections, const QString &name)
{
    for (const SettingsSection &section : sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0)
            return &section;
    }
    return nullptr;
}

const QString *EntryValue(const SettingsSection *section, const QString &key)
{
    if (!section)
        return nullptr;
    for (const SettingsEntry &entry : section->entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return &entry.value;
    }
    return nullptr;
}

// Options: key by key, a key one side does not hold unchanged by it, ours where both changed it.
std::vector<SettingsSection> MergeSections(const SettingsDocument &base, const SettingsDocument &ours,
                                           const SettingsDocument &theirs)
{
    // Sections come in the order first met in ours, then base, then theirs. The keys within each
    // section follow the same order.
    std::vector<SettingsSection> merged;
    for (const SettingsDocument *document : {&ours, &base, &theirs}) {
        for (const SettingsSection &section : document->sections) {
            if (!FindSection(merged, section.name))
                merged.push_back({section.name, {}});
        }
    }
    for (SettingsSection &section : merged) {
        const SettingsSection *was = FindSection(base.sections, section.name);
        const SettingsSection *mine = FindSection(ours.sections, section.name);
        const SettingsSection *other = FindSection(theirs.sections, section.name);
        for (const SettingsSection *source : {mine, was, other}) {
            if (!source)
                continue;
            for (const SettingsEntry &entry : source->entries) {
                // Each key is taken once, whatever its case; the first spelling met wins.
                if (EntryValue(&section, entry.key))
                    continue;
                const QString *before = EntryValue(was, entry.key);
                const QString *ourValue = EntryValue(mine, entry.key) ? EntryValue(mine, entry.key) : before;
                const QString *theirValue =
                    EntryValue(other, entry.key) ? EntryValue(other, entry.key) : before;
                // A key that a side lacks counts as base's value, so deleting a key never carries
                // through. Where both sides changed a key, ours wins without a conflict. Example:
                // base 1, ours 1, theirs 0 gives 0.
                const QString *value = SameValue(ourValue, before) ? theirValue : ourValue;
                if (value)
                    section.entries.push_back({entry.key, *value});
            }
        }
    }
    return merged;
}

} // namespace

SettingsMerge MergeSettings(const SettingsDocument &base, const SettingsDocument &ours,
                            const SettingsDocument &theirs)
{
    SettingsMerge result;
    // The options are merged first, whatever then happens to the groups.
    result.merged.sections = MergeSections(base, ours, theirs);
    if (theirs.groups.empty() && !base.groups.empty()) {
        // Every file the program writes holds the registry entry at least: one without any group is
        // damaged or foreign, and is no reason to delete the groups.
        result.merged.groups = ours.groups;
        result.conflicts.append(QStringLiteral("the other program's file holds no groups"));
        return result;
    }
    // Every other case, including an empty base, goes through the full group merge.
    result.merged.groups = MergeGroupLists(base.groups, ours.groups, theirs.groups, result.conflicts);
    return result;
}

} // namespace config
} // namespace tessel
