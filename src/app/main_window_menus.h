#pragma once

#include <QPoint>

class QAction;
class QMenu;
class QMenuBar;

// The main window's menus: Priority, Log, Tools and Help in the menu bar, and the group menu the list
// opens. Each menu is built, whole, by one function here; choosing an entry calls the window's command
// of that name.
namespace tessel::app {

class TForm1;

class MainWindowMenus final
{
public:
    // Adds the menus to the window's menu bar, in the order the user sees them.
    explicit MainWindowMenus(TForm1 &window);

    // The priority the menu shows checked.
    void ShowPriority(bool low);
    // The group menu at a point of the screen; the registry entry's menu has only what it can do.
    void ShowGroupMenu(bool registryEntry, const QPoint &globalPosition);

    QMenu *Priority1 = nullptr;
    QAction *High1 = nullptr;
    QAction *Low1 = nullptr;

    QMenu *Log1 = nullptr;
    QAction *Viewlog1 = nullptr;
    QAction *Clearlog1 = nullptr;

    QMenu *ools1 = nullptr;
    QAction *Options1 = nullptr;
    QAction *Exportsettings1 = nullptr;
    QAction *Importsettings1 = nullptr;

    QMenu *Help1 = nullptr;
    QAction *Help2 = nullptr; // also F1
    QAction *About1 = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Editbackupgroup1 = nullptr;
    QAction *Runthisbackupgroupnow1 = nullptr;
    QAction *Previewthisbackupgroup1 = nullptr;
    QAction *N4 = nullptr;
    QAction *Runthisbackupgroupnowwithsynch1 = nullptr;
    QAction *N5 = nullptr;
    QAction *Runthisbackupgroupnowwithtimestamp1 = nullptr;
    QAction *Schedulethisbackupgroup1 = nullptr;
    QAction *deletegroupitem = nullptr;

private:
    void CreatePriorityMenu(QMenuBar *bar);
    void CreateLogMenu(QMenuBar *bar);
    void CreateToolsMenu(QMenuBar *bar);
    void CreateHelpMenu(QMenuBar *bar);
    void CreateGroupMenu();

    TForm1 &window_;
};

} // namespace tessel::app
