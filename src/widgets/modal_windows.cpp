#include "widgets/modal_windows.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace tessel::widgets {

bool ModalWindowAbove(const QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    return modal && modal != window;
}

QWidget *OwnerForNewWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // Nothing of the program is active (another program has the focus, or the window system gives no
    // activation): the box belongs to the main window rather than to no window at all.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            return window;
    }
    for (QWidget *window : windows) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen)
            return window;
    }
    return nullptr;
}

} // namespace tessel::widgets
