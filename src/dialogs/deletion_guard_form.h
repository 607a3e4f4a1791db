#pragma once

#include "engine/deletion_guard.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The deletion guard's question during a run from the window: the item, how many of its backup's files
// the mirror would move to the trash, and three answers. Keeping the files is the default and Escape's
// answer, so a key pressed without reading never deletes.
namespace tessel::dialogs {

class Tdeletionguardform : public QDialog
{
    Q_OBJECT
public:
    Tdeletionguardform(const QString &itemTitle, quint64 toTrash, quint64 inBackup,
                       QWidget *parent = nullptr);

    engine::DeletionGuardAnswer answer() const { return answer_; }

    QLabel *questionlabel;
    QPushButton *deletebutton;
    QPushButton *previewbutton;
    QPushButton *keepbutton;

private:
    void Answer(engine::DeletionGuardAnswer answer);

    engine::DeletionGuardAnswer answer_ = engine::DeletionGuardAnswer::Keep;
};

// Asks over owner and gives the answer.
engine::DeletionGuardAnswer AskDeletionGuard(QWidget *owner, const QString &itemTitle, quint64 toTrash,
                                             quint64 inBackup, int fontsize);

} // namespace tessel::dialogs
