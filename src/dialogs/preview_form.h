#pragma once

#include "engine/planned_actions.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// The preview of a group or an item: what a run would copy, link, move to the trash and could not read,
// with counts and sizes, as a list that sorts by any column and shows every kind or one. Run closes the
// window asking for the real run (the caller starts it); Close and Escape only close it.
namespace tessel::dialogs {

class PreviewModel;

// The summary above the list: one line per kind the plan holds, with its count and bytes, then one line
// per item whose mirror the deletion guard holds, and a line when the preview was stopped.
QStringList PreviewSummaryLines(const engine::PlannedActions &plan);

class Tpreviewform : public QDialog
{
    Q_OBJECT
public:
    // what: the window's subject, such as "backup group \"Docs\"".
    Tpreviewform(const QString &what, engine::PlannedActions plan, QWidget *parent = nullptr);
    ~Tpreviewform() override;

    const engine::PlannedActions &plan() const { return plan_; }
    PreviewModel *model() const { return model_; }

    QLabel *summarylabel;
    QLabel *showlabel;
    QComboBox *showcombo; // "Everything" and each kind the plan holds, with its count
    QTableView *actionsview;
    QPushButton *runbutton;
    QPushButton *closebutton; // the default button: Enter never starts a run by surprise

private:
    void ShowChosenKind();

    engine::PlannedActions plan_;
    PreviewModel *model_;
};

// Shows the preview of what (such as "backup group \"Docs\"") over owner; true when Run was chosen.
bool ShowPreview(QWidget *owner, const QString &what, engine::PlannedActions plan, int fontsize);

} // namespace tessel::dialogs
