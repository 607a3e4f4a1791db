#pragma once

#include "help/render/rich_edit.h"

#include <QPointer>
#include <QTextEdit>

// The rich-edit operations over a QTextEdit for one batch of changes: made, it takes the control's caret
// and insertion attributes, its client size, resolution and colours, and keeps the control from painting
// (the renderer serves the program's events during a long page); destroyed, it hands caret and
// attributes back and lets the control paint again.
namespace tessel::help {

class ControlRichEdit
{
public:
    explicit ControlRichEdit(QTextEdit *edit);
    ~ControlRichEdit();
    ControlRichEdit(const ControlRichEdit &) = delete;
    ControlRichEdit &operator=(const ControlRichEdit &) = delete;

    RichEdit &operator*() { return rich_; }
    RichEdit *operator->() { return &rich_; }

    static RichEditView ViewOf(const QTextEdit &edit);

private:
    QPointer<QTextEdit> edit_;
    bool updatesWereEnabled_;
    RichEdit rich_;
};

} // namespace tessel::help
