/*
 * Builds the main window's menu bar, Priority, Log, Tools and Help in that order, and the group
 * menu that pops up over the list, connecting each action to its TForm1 slot. Everything is made
 * once in the constructor, which needs the window's menu bar. Later the window calls ShowPriority
 * to set the priority checks from the stored choice. It calls ShowGroupMenu to hide the entries
 * that do not apply to the registry entry before the menu pops up at a screen point. The actions
 * are kept as members so that these two calls can reach them.
 */
#include "app/main_window_menus.h"

#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace tessel::app {

// The menus appear in the bar in the order of these calls.
MainWindowMenus::MainWindowMenus(TForm1 &window)
    : window_(window)
{
    QMenuBar *bar = window.menuBar();
    CreatePriorityMenu(bar);
    CreateLogMenu(bar);
    CreateToolsMenu(bar);
    CreateHelpMenu(bar);
    CreateGroupMenu();
}

void MainWindowMenus::CreatePriorityMenu(QMenuBar *bar)
{
    Priority1 = bar->addMenu(QStringLiteral("&Priority"));
    High1 = Priority1->addAction(QStringLiteral("High"));
    Low1 = Priority1->addAction(QStringLiteral("Low"));
    High1->setCheckable(true);
    Low1->setCheckable(true);
    // High is checked only at the start; ShowPriority later shows the stored choice.
    High1->setChecked(true);
    // Exclusive: choosing the entry already checked leaves it checked.
    auto *priorityGroup = new QActionGroup(Priority1);
    priorityGroup->addAction(High1);
    priorityGroup->addAction(Low1);
    QObject::connect(High1, &QAction::triggered, &window_, &TForm1::High1Click);
    QObject::connect(Low1, &QAction::triggered, &window_, &TForm1::Low1Click);
}

void MainWindowMenus::CreateLogMenu(QMenuBar *bar)
{
    Log1 = bar->addMenu(QStringLiteral("&Log"));
    Viewlog1 = Log1->addAction(QStringLiteral("View log"));
    Log1->addSeparator();
    Clearlog1 = Log1->addAction(QStringLiteral("Clear log"));
    QObject::connect(Viewlog1, &QAction::triggered, &window_, &TForm1::Viewlog1Click);
    QObject::connect(Clearlog1, &QAction::triggered, &window_, &TForm1::Clearlog1Click);
}

void MainWindowMenus::CreateToolsMenu(QMenuBar *bar)
{
    ools1 = bar->addMenu(QStringLiteral("&Tools"));
    Options1 = ools1->addAction(QStringLiteral("Options"));
    ools1->addSeparator();
    Exportsettings1 = ools1->addAction(QStringLiteral("Export settings"));
    Importsettings1 = ools1->addAction(QStringLiteral("Import settings"));
    QObject::connect(Options1, &QAction::triggered, &window_, &TForm1::Options1Click);
    QObject::connect(Exportsettings1, &QAction::triggered, &window_, &TForm1::Exportsettings1Click);
    QObject::connect(Importsettings1, &QAction::triggered, &window_, &TForm1::Importsettings1Click);
}

void MainWindowMenus::CreateHelpMenu(QMenuBar *bar)
{
    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help2 = Help1->addAction(QStringLiteral("Help"));
    // F1 alone, from anywhere in the window; Shift+F1 and the others are not it.
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    // Window context: F1 works wherever focus is in the main window, not only while the menu is
    // open.
    Help2->setShortcutContext(Qt::WindowShortcut);
    Help1->addSeparator();
    About1 = Help1->addAction(QStringLiteral("About"));
    QObject::connect(Help2, &QAction::triggered, &window_, &TForm1::Help2Click);
    QObject::connect(About1, &QAction::triggered, &window_, &TForm1::About1Click);
}

void MainWindowMenus::CreateGroupMenu()
{
    // Parented to the window and made once; each ShowGroupMenu call reuses it.
    PopupMenu1 = new QMenu(&window_);
    Editbackupgroup1 = PopupMenu1->addAction(QStringLiteral("Edit backup group"));
    PopupMenu1->addSeparator();
    Runthisbackupgroupnow1 = PopupMenu1->addAction(QStringLiteral("Run this backup group now"));
    Previewthisbackupgroup1 = PopupMenu1->addAction(QStringLiteral("Preview this backup group"));
    Previewthisbackupgroup1->setToolTip(
        QStringLiteral("Show what a run would copy and delete, changing nothing"));
    // Kept so that ShowGroupMenu can hide this separator together with the entries under it.
    N4 = PopupMenu1->addSeparator();
    Runthisbackupgroupnowwithsynch1 =
        PopupMenu1->addAction(QStringLiteral("Run this backup group now, with synchronizing"));
    Runthisbackupgroupnowwithsynch1->setToolTip(QStringLiteral("Backup and propagate deletions"));
    N5 = PopupMenu1->addSeparator();
    Runthisbackupgroupnowwithtimestamp1 =
        PopupMenu1->addAction(QStringLiteral("Run this backup group now, with timestamp and plain copy"));
    PopupMenu1->addSeparator();
    Schedulethisbackupgroup1 = PopupMenu1->addAction(QStringLiteral("Schedule this backup group\u2026"));
    Schedulethisbackupgroup1->setToolTip(QStringLiteral("Run the group by itself every hour, day or week"));
    PopupMenu1->addSeparator();
    deletegroupitem = PopupMenu1->addAction(QStringLiteral("Delete"));
    // QMenu does not show action tooltips unless told to, and the entries above have some.
    PopupMenu1->setToolTipsVisible(true);

    // The lambdas capture this pointer; with the window as each connection's context, the
    // connections end when the window is destroyed.
    TForm1 *window = &window_;
    QObject::connect(Editbackupgroup1, &QAction::triggered, window, &TForm1::Editbackupgroup1Click);
    // One slot serves three entries, told apart by 1, 2 and 3 in the menu's order.
    QObject::connect(Runthisbackupgroupnow1, &QAction::triggered, window,
                     [window] { window->Runthisbackupgroupnow1Click(1); });
    QObject::connect(Previewthisbackupgroup1, &QAction::triggered, window,
                     &TForm1::Previewthisbackupgroup1Click);
    QObject::connect(Runthisbackupgroupnowwithsynch1, &QAction::triggered, window,
                     [window] { window->Runthisbackupgroupnow1Click(2); });
    QObject::connect(Runthisbackupgroupnowwithtimestamp1, &QAction::triggered, window,
                     [window] { window->Runthisbackupgroupnow1Click(3); });
    QObject::connect(Schedulethisbackupgroup1, &QAction::triggered, window,
                     &TForm1::Schedulethisbackupgroup1Click);
    QObject::connect(deletegroupitem, &QAction::triggered, window, &TForm1::deletebuttonClick);
}

void MainWindowMenus::ShowPriority(bool low)
{
    // Both are set, so the checks match low whichever entry the user clicked.
    High1->setChecked(!low);
    Low1->setChecked(low);
}

void MainWindowMenus::ShowGroupMenu(bool registryEntry, const QPoint &globalPosition)
{
    // For the registry entry, Edit, Run now and Delete stay; the preview, synchronizing, timestamp
    // and schedule entries are hidden.
    N4->setVisible(!registryEntry);
    Previewthisbackupgroup1->setVisible(!registryEntry);
    Runthisbackupgroupnowwithsynch1->setVisible(!registryEntry);
    Runthisbackupgroupnowwithtimestamp1->setVisible(!registryEntry);
    // The registry backup needs ERUNT, a Windows program: it is no run for a timer.
    Schedulethisbackupgroup1->setVisible(!registryEntry);
    // popup returns at once; the chosen action reaches its slot through the connections made in
    // CreateGroupMenu.
    PopupMenu1->popup(globalPosition);
}

} // namespace tessel::app
