// Times what a user waits for when the groups are at the program's limits (100 groups of 1,000 items):
// opening the group editor on a 1,000-item group until it is painted, a search that lists 200 lines,
// and moving an item up by one line with the repaint that follows. Each is the best of several rounds.
#include "dialogs/find_form.h"
#include "dialogs/group_editor_form.h"
#include "widgets/my_check_list_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace tessel;

void Fill(ProgramState &state)
{
    state.addregistryentry(QString(), QStringLiteral("/home/user/Documents"));
    for (int g = 1; g < kMaxGroups; ++g) {
        tbackupgroup group;
        titemrecord title;
        title.title = QStringLiteral("Group %1").arg(g);
        group.push_back(title);
        for (int i = 1; i <= 1000; ++i) {
            titemrecord item;
            item.title = QStringLiteral("Item %1 of group %2").arg(i).arg(g);
            // Paths that exist nowhere: drawing a list must never look at the file system.
            item.source = QStringLiteral("/nowhere/source/folder %1/part %2").arg(g).arg(i);
            item.dest = QStringLiteral("/nowhere/backup/group %1/item %2").arg(g).arg(i);
            item.itemenabled = i % 3 != 0;
            group.push_back(item);
        }
        state.groups[static_cast<std::size_t>(g)] = std::move(group);
        ++state.groupcount;
    }
}

// Best wall time of rounds runs of work, in milliseconds; prepare runs untimed before each.
double Best(int rounds, const std::function<void()> &prepare, const std::function<void()> &work)
{
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramState state;
    Fill(state);
    engine::RunState run;
    dialogs::GroupEditorContext context;
    context.state = &state;
    context.run = &run;
    context.editingexistinggroup = true;
    context.editedgroup = 50;

    const double open = Best(5, nullptr, [&] {
        dialogs::Teditform editor(context);
        editor.ShowGroup(state.groups[50]);
        editor.show();
        editor.grab(); // paints the window with its visible lines
    });

    dialogs::Teditform editor(context);
    editor.ShowGroup(state.groups[50]);
    editor.show();
    editor.grab();
    const double moveUp = Best(
        20, [&] { editor.itemslb->setCurrentRow(500); },
        [&] {
            editor.UpDownClick(true);
            editor.grab();
        });

    dialogs::FindContext find;
    find.table = &state;
    dialogs::Tfindform findform(find);
    findform.show();
    // "of group 5" matches items of groups 5 and 50 to 59: far more than 200 lines.
    findform.finded->setText(QStringLiteral("of group 5"));
    const double search = Best(10, nullptr, [&] {
        findform.searchbtnClick();
        findform.grab();
    });

    std::printf("editing: %d groups, %zu items in the edited group, %d search lines\n", state.groupcount,
                editor.workingitems().size(), findform.ListBox1->count());
    std::printf("editing: open group editor %.1f ms, move item up %.1f ms, search %.1f ms (best of rounds; "
                "goal under 50 ms each)\n",
                open, moveUp, search);
    return 0;
}
