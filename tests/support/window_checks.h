#pragma once

#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Checks every window test makes the same way.
namespace tessel::test {

// The controls a keyboard user can reach (tab focus, shown) whose screen-reader name is empty, by
// object or class name.
inline QStringList UnnamedControls(QWidget *window)
{
    QStringList unnamed;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(window))
            continue;
        if (widget->focusProxy())
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        unnamed << (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                   : widget->objectName());
    }
    return unnamed;
}

// The order in which Tab visits the reachable controls, starting at first.
inline QList<QWidget *> TabOrder(QWidget *first, int steps)
{
    QList<QWidget *> order;
    QWidget *widget = first;
    for (int i = 0; i < steps && widget; ++i) {
        order << widget;
        do {
            widget = widget->nextInFocusChain();
        } while (widget && widget != first &&
                 (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled()));
        if (widget == first)
            break;
    }
    return order;
}

// Runs action on the next modal window of type Form as soon as it is up (polling, since windows may
// open from inside other handlers).
template <typename Form>
void WhenModal(std::function<void(Form &)> action, QWidget *notThis = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action, notThis] {
        auto *form = qobject_cast<Form *>(QApplication::activeModalWidget());
        if (!form || form == notThis || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(*form);
    });
    timer->start();
}

} // namespace tessel::test
