/*
 * Implements the engine's run-window calls over real Qt widgets. Pause messages and the deletion
 * question go to the open group editor while it is visible, and otherwise to the main window.
 * SetGroupEditor must be called as editors open and close. Every widget is held by a QPointer, so
 * a deleted window or button reads as null and is skipped. The font size is asked of the callback
 * each time a window is shown, and a missing callback gives 0.
 */
#include "dialogs/form_run_windows.h"

#include "dialogs/deletion_guard_form.h"
#include "dialogs/pause_form.h"
#include "dialogs/report_form.h"
#include "dialogs/results_form.h"

#include <QAbstractButton>
#include <QGuiApplication>

namespace tessel::dialogs {

FormRunWindows::FormRunWindows(QWidget *mainwindow, QAbstractButton *pausebutton, Tresultsform *resultsform,
                               std::function<int()> fontsize)
    : mainwindow_(mainwindow)
    , pausebutton_(pausebutton)
    , resultsform_(resultsform)
    , fontsize_(std::move(fontsize))
{}

void FormRunWindows::SetGroupEditor(QWidget *editor, QAbstractButton *pausebutton,
                                    QAbstractButton *stopbutton)
{
    editor_ = editor;
    editorpausebutton_ = pausebutton;
    editorstopbutton_ = stopbutton;
}

bool FormRunWindows::shiftpressed() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void FormRunWindows::SetPauseButtonsVisible(bool visible)
{
    if (pausebutton_)
        pausebutton_->setVisible(visible);
    // The editor's Pause button follows only while the editor is shown.
    if (EditorOnScreen() && editorpausebutton_)
        editorpausebutton_->setVisible(visible);
}

QString FormRunWindows::PauseCaption(engine::RunWindowOwner owner) const
{
    QAbstractButton *button = PauseButton(owner);
    // When the owner's button is gone, the caption is empty.
    return button ? button->text() : QString();
}

void FormRunWindows::SetPauseCaption(engine::RunWindowOwner owner, const QString &caption)
{
    if (QAbstractButton *button = PauseButton(owner))
        button->setText(caption);
}

void FormRunWindows::ShowPauseMessage()
{
    dialogs::ShowPauseMessage(EditorOnScreen() ? editor_.data() : mainwindow_.data());
}

void FormRunWindows::ShowResults(const engine::ResultsWindowText &text)
{
    // Without a results form, nothing is shown.
    if (resultsform_)
        ShowResultsWindow(*resultsform_, text, fontsize_ ? fontsize_() : 0);
}

void FormRunWindows::ShowReport(const QStringList &lines)
{
    ShowReportWindow(mainwindow_, lines, fontsize_ ? fontsize_() : 0);
}

void FormRunWindows::HideEditorStopButton()
{
    if (EditorOnScreen() && editorstopbutton_)
        editorstopbutton_->hide();
}

engine::DeletionGuardAnswer FormRunWindows::AskDeletionGuard(const QString &itemTitle, quint64 toTrash,
                                                             quint64 inBackup)
{
    return dialogs::AskDeletionGuard(EditorOnScreen() ? editor_.data() : mainwindow_.data(), itemTitle,
                                     toTrash, inBackup, fontsize_ ? fontsize_() : 0);
}

bool FormRunWindows::EditorOnScreen() const
{
    // A QPointer turns null when its widget is deleted, so a destroyed editor counts as absent
    // even before SetGroupEditor clears it.
    return editor_ && editor_->isVisible();
}

QAbstractButton *FormRunWindows::PauseButton(engine::RunWindowOwner owner) const
{
    // Any owner other than groupeditor means the main window's button. Unlike the calls above,
    // there is no visibility test here, so the editor's caption is read and set even while the
    // editor is hidden.
    return owner == engine::RunWindowOwner::groupeditor ? editorpausebutton_.data() : pausebutton_.data();
}

} // namespace tessel::dialogs
