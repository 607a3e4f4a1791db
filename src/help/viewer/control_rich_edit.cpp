/*
 * Wraps a RichEdit over a QTextEdit for one batch: painting goes off when it is made, and when it
 * is destroyed the caret RichEdit hands back is set on the control and painting returns to its
 * earlier state.
 */
#include "help/viewer/control_rich_edit.h"

namespace tessel::help {

ControlRichEdit::ControlRichEdit(QTextEdit *edit)
    : edit_(edit)
    , updatesWereEnabled_(edit->updatesEnabled())
    , rich_(*edit->document(), edit->textCursor(), ViewOf(*edit))
{
    edit->setUpdatesEnabled(false);
}

ControlRichEdit::~ControlRichEdit()
{
    const QTextCursor caret = rich_.HandBack();
    if (!edit_)
        return;
    edit_->setTextCursor(caret);
    edit_->setUpdatesEnabled(updatesWereEnabled_);
}

RichEditView ControlRichEdit::ViewOf(const QTextEdit &edit)
{
    return {edit.viewport()->size(), qreal(edit.logicalDpiX()), edit.palette().color(QPalette::Base),
            edit.palette().color(QPalette::Text)};
}

} // namespace tessel::help
