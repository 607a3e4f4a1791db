/*
 * Gives TMyCheckListBox an accessibility tree in which each row is a check box that assistive
 * tools can read, toggle and focus. InstallCheckListAccessibility registers a factory once, and
 * the factory answers only for TMyCheckListBox, with a CheckListAccessible. That list interface
 * creates a LineAccessible for a row on first request, registers it with QAccessible and caches
 * its id by row. Each linesChanged drops the cache and deletes those interfaces, since a line
 * stands for a row number rather than an item.
 */
#include "widgets/check_list_accessibility.h"

#include "widgets/my_check_list_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QScrollBar>

namespace tessel::widgets {
namespace {

class CheckListAccessible;

// One line: a check box with the line's text, whose toggle action sets or clears the mark.
class LineAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    LineAccessible(TMyCheckListBox *list, int row)
        : list_(list)
        , row_(row)
    {}

    // QPointer turns null when the list is destroyed, and a row past the end after lines go makes
    // every query return empty or invalid.
    bool isValid() const override { return list_ && row_ < list_->count(); }
    // The line has no QObject of its own, so it is reached only through the list's child, childAt
    // and focusChild.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return list_->lineText(row_);
        if (t == QAccessible::Description)
            return Line().data(Qt::ToolTipRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect place = list_->rowRect(row_);
        // rowRect is in viewport coordinates, while the accessible rectangle is in screen
        // coordinates, so its corner is mapped.
        return QRect(list_->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        state.checkable = true;
        state.checked = list_->isChecked(row_);
        state.selected = list_->selectionModel() && list_->selectionModel()->isSelected(Line());
        state.focused = list_->hasFocus() && list_->currentRow() == row_;
        state.disabled = !list_->isEnabled();
        // A row scrolled out of the viewport is marked offscreen but stays a child of the list.
        if (!list_->viewport()->rect().intersects(list_->rowRect(row_)))
            state.offscreen = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction(), setFocusAction()}; }
    void doAction(const QString &action) override
    {
        // Actions on a stale line or a disabled list do nothing.
        if (!isValid() || !list_->isEnabled())
            return;
        if (action == toggleAction())
            list_->setChecked(row_, !list_->isChecked(row_));
        else if (action == setFocusAction())
            list_->setCurrentRow(row_);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    int Row() const { return row_; }
    const TMyCheckListBox *List() const { return list_; }

private:
    QModelIndex Line() const
    {
        return isValid() ? list_->model()->index(row_, 0, list_->rootIndex()) : QModelIndex();
    }

    QPointer<TMyCheckListBox> list_;
    int row_;
};

// The list: its lines are its children. Lines are made when asked for and forgotten whenever lines come,
// go or move, since a line's interface stands for a row.
class CheckListAccessible final : public QAccessibleWidget
{
public:
    explicit CheckListAccessible(TMyCheckListBox *list)
        : QAccessibleWidget(list, QAccessible::List)
    {
        // The list is the context, so the connection ends with the list. The destructor also
        // disconnects, for when the interface goes first.
        watchers_ << QObject::connect(list, &TMyCheckListBox::linesChanged, list, [this] { ForgetLines(); });
        // A mark set or cleared is told to the listener at once, as a check box's would be.
        watchers_ << QObject::connect(list, &TMyCheckListBox::checkChanged, list, [list](int row, bool) {
            QAccessible::State changed;
            // Only the checked field is set: the event says which state changed, not its new
            // value, which listeners read from the line's state.
            changed.checked = true;
            QAccessibleStateChangeEvent event(list, changed);
            // setChild makes the event name that row's line instead of the list itself.
            event.setChild(row);
            QAccessible::updateAccessibility(&event);
        });
    }
    ~CheckListAccessible() override
    {
        for (const QMetaObject::Connection &watcher : std::as_const(watchers_))
            QObject::disconnect(watcher);
        ForgetLines();
    }

    int childCount() const override { return List() ? List()->count() : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (!List() || index < 0 || index >= List()->count())
            return nullptr;
        const auto known = lines_.constFind(index);
        if (known != lines_.constEnd())
            return QAccessible::accessibleInterface(*known);
        // A registered interface belongs to QAccessible, so the id is cached rather than the
        // pointer, and later calls return the same object through accessibleInterface.
        auto *line = new LineAccessible(List(), index);
        lines_.insert(index, QAccessible::registerAccessibleInterface(line));
        return line;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *line = dynamic_cast<const LineAccessible *>(child);
        // Comparing lists too keeps a line of another list from giving its row here.
        return line && line->List() == List() ? line->Row() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!List())
            return nullptr;
        const QPoint inside = List()->viewport()->mapFromGlobal(QPoint(x, y));
        const int row = List()->rowAt(inside);
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!List() || !List()->hasFocus() || List()->currentRow() < 0)
            return nullptr;
        return child(List()->currentRow());
    }

private:
    TMyCheckListBox *List() const { return qobject_cast<TMyCheckListBox *>(object()); }

    void ForgetLines()
    {
        // The cache is swapped out first, so it is already empty while the old interfaces are
        // deleted.
        const QHash<int, QAccessible::Id> lines = std::exchange(lines_, {});
        for (const QAccessible::Id id : lines)
            QAccessible::deleteAccessibleInterface(id);
    }

    // mutable because child, a const method, fills it.
    mutable QHash<int, QAccessible::Id> lines_;
    QList<QMetaObject::Connection> watchers_;
};

QAccessibleInterface *CheckListFactory(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<TMyCheckListBox *>(object))
        return new CheckListAccessible(list);
    return nullptr;
}

} // namespace

void InstallCheckListAccessibility()
{
    // A function-local static runs the lambda only on the first call, so the factory is installed
    // once however often this is called.
    static const bool installed = [] {
        QAccessible::installFactory(CheckListFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tessel::widgets
