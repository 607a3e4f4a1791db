#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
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

// The names a screen reader says for more than one reachable control (tab focus, shown): the user
// could not tell those controls apart.
inline QStringList SameNamedControls(QWidget *window)
{
    QStringList names;
    QStringList repeated;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(window) || widget->focusProxy())
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty())
            continue;
        if (names.contains(name) && !repeated.contains(name))
            repeated << name;
        names << name;
    }
    return repeated;
}

// The shown labels, check boxes, radio buttons and push buttons placed by hand (not by a layout) that
// are narrower than their text needs in the window's font, so it is cut off on the screen; by text.
inline QStringList ClippedCaptions(QWidget *window)
{
    QStringList clipped;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(window) || widget->parentWidget()->layout())
            continue;
        QString text;
        int needed = 0;
        if (const auto *push = qobject_cast<QPushButton *>(widget)) {
            // A push button's own size hint has a minimum width; what matters is the text and its frame.
            text = push->text();
            needed = push->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 8;
        } else if (const auto *label = qobject_cast<QLabel *>(widget)) {
            text = label->text();
            needed = label->sizeHint().width();
        } else if (const auto *button = qobject_cast<QAbstractButton *>(widget)) {
            text = button->text();
            needed = button->sizeHint().width();
        }
        // Cut off by its own width, or by the frame of the box it stands in.
        QRect inside = widget->parentWidget()->contentsRect();
        if (qobject_cast<QGroupBox *>(widget->parentWidget()))
            inside.adjust(0, 0, -2, 0); // the box's frame line
        if (!text.isEmpty() && (widget->width() < needed || widget->geometry().right() > inside.right()))
            clipped << text;
    }
    return clipped;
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

// Answers every modal window a run opens by accepting it, recording the window's title.
class ModalWindowCloser : public QObject
{
public:
    ModalWindowCloser()
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible()) {
                titles.append(modal->windowTitle());
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->accept();
            }
        });
        timer_.start();
    }
    QStringList titles;

private:
    QTimer timer_;
};

// Hands every modal dialog that opens while it lives to answer (which reads it, then accepts or rejects
// it), and keeps each one's caption in titles.
class ModalWindowAnswerer : public QObject
{
public:
    explicit ModalWindowAnswerer(std::function<void(QDialog *)> answer)
        : answer_(std::move(answer))
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                titles.append(dialog->windowTitle());
                answer_(dialog);
            }
        });
        timer_.start();
    }
    QStringList titles;

private:
    std::function<void(QDialog *)> answer_;
    QTimer timer_;
};

// A screen reader's or an automation tool's "press": it reaches a button even behind a modal window,
// which mouse and keyboard cannot. The press is an animated click that lands a moment later.
inline void PressAsAssistiveTool(QAbstractButton *button)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    if (accessible && accessible->actionInterface())
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Runs action on the next modal window of type Form as soon as it is up (polling, since windows may
// open from inside other handlers). Deleting the returned timer gives up waiting for a window that
// must not come.
template <typename Form>
QPointer<QTimer> WhenModal(std::function<void(Form &)> action, QWidget *notThis = nullptr)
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
    return timer;
}

} // namespace tessel::test
