/*
 * Helpers shared by the editor windows. A control's accessible name is taken from the label it is
 * the buddy of, with mnemonics and trailing colons stripped. A line edit has any line breaks
 * replaced through OneLineText as soon as they appear. A window is placed at an offset from its
 * owner and then kept on screen.
 */
#include "dialogs/form_helpers.h"

#include "config/item_line_text.h"
#include "widgets/form_placement.h"

#include <QLabel>
#include <QLineEdit>

namespace tessel::dialogs {

QString SpokenCaption(const QString &caption)
{
    QString spoken;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // An '&' is dropped and the character after it is kept: "&Add" gives "Add" and "&&" gives
        // one "&"; a lone '&' at the very end stays.
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i; // "&&" stands for one "&"
        }
        spoken += caption[i];
    }
    // Trailing blanks and colons go together, so "Backup group name: " becomes "Backup group
    // name".
    while (!spoken.isEmpty() && (spoken.back() == u' ' || spoken.back() == u':'))
        spoken.chop(1);
    return spoken.trimmed();
}

void NameControlsForScreenReaders(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        QWidget *buddy = label->buddy();
        // A control that already has a name keeps it; a label with no buddy names nothing.
        if (buddy && buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(SpokenCaption(label->text()));
    }
}

void KeepOnOneLine(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
        // The setText below fires textChanged again, and this early return is what ends that
        // second call.
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
            return;
        // setText moves the cursor to the end, so the position is saved first and restored
        // afterwards.
        const int cursor = edit->cursorPosition();
        edit->setText(OneLineText(text));
        edit->setCursorPosition(cursor);
    });
}

void PlaceBelowOwner(QWidget *window, const QWidget *owner, int down, int right)
{
    // Without an owner the window stays where it is and is only kept on screen.
    if (owner)
        window->move(owner->x() + right, owner->y() + down);
    widgets::KeepFormOnScreen(window);
}

} // namespace tessel::dialogs
