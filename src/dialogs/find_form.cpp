/*
 * Searches the group table and keeps, beside each listed line, enough of what matched to find it
 * again after the groups change. searchbtnClick fills matches_ and listed_ in step with the list
 * rows. locatebtnClick passes the current row to ListedPlace, which looks the group up by key
 * through the context callbacks or checks its old slot, then finds the item at its old position or
 * anywhere in the group. The table pointer and each FindContext callback are checked before use.
 */
#include "dialogs/find_form.h"

#include "common/messages.h"
#include "dialogs/form_helpers.h"
#include "widgets/form_placement.h"
#include "widgets/modal_windows.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tessel::dialogs {

Tfindform::Tfindform(FindContext context, QWidget *parent)
    : QDialog(parent)
    , findlabel(new QLabel(QStringLiteral("Find:"), this))
    , finded(new QLineEdit(this))
    , searchbtn(new QPushButton(QStringLiteral("&Search"), this))
    , titlescb(new QCheckBox(QStringLiteral("Search group and item titles"), this))
    , fnamescb(new QCheckBox(QStringLiteral("Search source file or folder names"), this))
    , ListBox1(new QListWidget(this))
    , locatebtn(new QPushButton(QStringLiteral("Locate item"), this))
    , cancelbtn(new QPushButton(QStringLiteral("&Cancel"), this))
    , sStatusBar1(new QStatusBar(this))
    , statuspanel(new QLabel(this))
    , context_(std::move(context))
{
    setObjectName(QStringLiteral("findform"));
    setWindowTitle(QStringLiteral("Search"));
    finded->clear();
    titlescb->setChecked(true);
    fnamescb->setChecked(true);
    findlabel->setBuddy(finded);
    ListBox1->setAccessibleName(QStringLiteral("Matches"));
    sStatusBar1->addWidget(statuspanel, 1);
    sStatusBar1->setSizeGripEnabled(false);
    KeepOnOneLine(finded);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(findlabel);
    findRow->addWidget(finded, 1);
    findRow->addWidget(searchbtn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(locatebtn);
    buttons->addWidget(cancelbtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(titlescb);
    layout->addWidget(fnamescb);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    layout->addWidget(sStatusBar1);
    layout->setContentsMargins(10, 10, 10, 0);

    setTabOrder(finded, searchbtn);
    setTabOrder(searchbtn, titlescb);
    setTabOrder(titlescb, fnamescb);
    setTabOrder(fnamescb, ListBox1);
    setTabOrder(ListBox1, locatebtn);
    setTabOrder(locatebtn, cancelbtn);

    // Enter searches from the text box and presses whichever button has the focus; Escape hides.
    setModal(false);
    searchbtn->setDefault(true);
    for (QPushButton *button : {searchbtn, locatebtn, cancelbtn})
        button->setAutoDefault(true);
    connect(searchbtn, &QPushButton::clicked, this, &Tfindform::searchbtnClick);
    connect(locatebtn, &QPushButton::clicked, this, &Tfindform::locatebtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
    NameControlsForScreenReaders(this);
    resize(460, 420);
}

void Tfindform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every show runs Activated, which focuses the text box and places the window beside the
    // owner.
    Activated();
}

void Tfindform::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Activation can arrive late from the window system; a hidden window is no longer the user's.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Activated();
}

void Tfindform::Activated()
{
    finded->setFocus();
    if (context_.activated)
        context_.activated();
    if (context_.ownerframe) {
        const QRect owner = context_.ownerframe();
        // The requested left edge is one pixel past the owner's right edge and the top is 100
        // pixels below the owner's top; LeftKeepingRightEdgeOnScreen computes the final left from
        // it.
        move(widgets::LeftKeepingRightEdgeOnScreen(this, owner.right() + 1, frameGeometry().width()),
             owner.top() + 100);
    }
}

void Tfindform::searchbtnClick()
{
    const SearchRequest request{finded->text(), titlescb->isChecked(), fnamescb->isChecked()};
    const QString refusal = SearchRefusal(request);
    if (!refusal.isEmpty()) {
        // A refusal returns before anything is cleared, so the previous list and matches stay.
        ShowInformation(refusal);
        return;
    }
    // The three are cleared together, so a list row always indexes both vectors.
    matches_.clear();
    listed_.clear();
    ListBox1->clear();
    // With no table or no groups the list stays empty and the status text keeps its previous
    // value.
    if (!context_.table || context_.table->groupcount == 0)
        return;
    matches_ = SearchGroups(*context_.table, SearchNeedle(request.text), request.titles, request.filenames);
    listed_.reserve(matches_.size());
    for (const SearchMatch &match : matches_) {
        const tbackupgroup &group = context_.table->groups[static_cast<std::size_t>(match.group)];
        Listed listed;
        // Key 0 means no key; ListedPlace then checks the group in its old slot by its title.
        listed.groupkey = context_.groupkey ? context_.groupkey(match.group) : 0;
        // A group's first record is its title record and items start at index 1, which is why item
        // > 0 marks an item match.
        listed.grouptitle = group.front();
        if (match.item > 0)
            listed.item = group[static_cast<std::size_t>(match.item)];
        listed_.push_back(listed);
    }
    // Repaints are held off while the rows go in, one per match, in the same order as listed_.
    ListBox1->setUpdatesEnabled(false);
    for (const SearchMatch &match : matches_)
        ListBox1->addItem(match.line);
    ListBox1->setUpdatesEnabled(true);
    statuspanel->setText(MatchCountText(ListBox1->count()));
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

namespace {

// The item that was listed, whatever was switched on it since (enabled, copy type, propagation): what
// the search matched, and where it copies, are the same.
bool SameItem(const titemrecord &a, const titemrecord &b)
{
    return a.title == b.title && a.source == b.source && a.dest == b.dest && a.executefile == b.executefile;
}

} // namespace

std::optional<std::pair<int, int>> Tfindform::ListedPlace(std::size_t row) const
{
    // A row beyond either vector yields nothing.
    if (!context_.table || row >= matches_.size() || row >= listed_.size())
        return std::nullopt;
    const SearchMatch &match = matches_[row];
    const Listed &listed = listed_[row];
    const GroupTable &table = *context_.table;
    int group = match.group;
    // The key follows its group: if the group moved from slot 2 to 4, groupslot gives 4, and a
    // removed group gives -1, which the range check below refuses.
    if (context_.groupslot && listed.groupkey != 0)
        group = context_.groupslot(listed.groupkey);
    if (group < 0 || group >= table.groupcount)
        return std::nullopt;
    const tbackupgroup &items = table.groups[static_cast<std::size_t>(group)];
    // Without keys the slot must still hold the group that was listed.
    if (items.empty() || (listed.groupkey == 0 && items.front().title != listed.grouptitle.title))
        return std::nullopt;
    if (match.item <= 0)
        return std::make_pair(group, -1);
    // The item as it was listed: at its old position, else wherever the group holds it now.
    const auto at = static_cast<std::size_t>(match.item);
    // Example: item 3 was listed and two items were inserted above it. Slot 3 now holds another
    // record, so the scan finds it at 5. The scan starts at 1 to skip the title record, and the
    // first equal record wins.
    if (at < items.size() && SameItem(items[at], listed.item))
        return std::make_pair(group, match.item);
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (SameItem(items[i], listed.item))
            return std::make_pair(group, static_cast<int>(i));
    }
    return std::nullopt;
}

void Tfindform::locatebtnClick()
{
    // While an editor or a question is open, nothing may be opened or selected under it.
    if (widgets::ModalWindowAbove(this))
        return;
    const int row = ListBox1->currentRow();
    // No current row (-1) does nothing.
    if (row < 0)
        return;
    const std::optional<std::pair<int, int>> place = ListedPlace(static_cast<std::size_t>(row));
    if (!place)
        return;
    // The window hides only once a place is found, so a match that is gone leaves the window open
    // with its list.
    hide();
    if (context_.locate)
        context_.locate(place->first, place->second);
}

} // namespace tessel::dialogs
