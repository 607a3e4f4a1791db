/*
 * Builds a dialog that lists target groups, each line carrying its group index as Qt::UserRole
 * data. OK, a double click or Enter accept it, and ChosenGroup reads the index back. SetCopyMode
 * switches the title and prompt between moving and copying, and renames the list for screen
 * readers to match.
 */
#include "dialogs/move_form.h"

#include "dialogs/form_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessel::dialogs {

Tmoveform::Tmoveform(const std::vector<MoveTarget> &targets, int lineheight, QWidget *parent)
    : QDialog(parent)
    , Label1(new QLabel(this))
    , lb(new QListWidget(this))
    , okbutton(new QPushButton(QStringLiteral("&Ok"), this))
    , cancelbutton(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("moveform"));
    lb->setObjectName(QStringLiteral("lb"));
    for (const MoveTarget &target : targets) {
        auto *line = new QListWidgetItem(target.name, lb);
        // The group index rides on the line, so the list order need not follow group numbers.
        line->setData(Qt::UserRole, target.group);
        // Every line is the same height, at least 1 pixel, so the height below is an exact count
        // of lines.
        line->setSizeHint(QSize(0, qMax(1, lineheight)));
    }
    lb->setUniformItemSizes(true);
    if (lb->count() > 0)
        lb->setCurrentRow(0);
    // Whole lines only: the list is a whole number of lines high.
    const int lines = 10;
    // Ten lines plus the frame above and below: with lineheight 20 and a frame of 1, 202 pixels.
    lb->setFixedHeight(lines * qMax(1, lineheight) + 2 * lb->frameWidth());
    Label1->setBuddy(lb);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbutton);
    buttons->addWidget(cancelbutton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(lb);
    layout->addLayout(buttons);

    okbutton->setDefault(true);
    connect(okbutton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbutton, &QPushButton::clicked, this, &QDialog::reject);
    connect(lb, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // The form opens as a move; a caller that copies switches it afterwards.
    SetCopyMode(false);
    setMinimumWidth(320);
}

void Tmoveform::SetCopyMode(bool copying)
{
    setWindowTitle(copying ? QStringLiteral("Copy item") : QStringLiteral("Move item"));
    Label1->setText(copying ? QStringLiteral("Copy item to the selected group:")
                            : QStringLiteral("Move item to the selected group:"));
    // The accessible name follows the prompt, so it is set again each time the mode changes.
    lb->setAccessibleName(SpokenCaption(Label1->text()));
    NameControlsForScreenReaders(this);
}

int Tmoveform::ChosenGroup() const
{
    const QListWidgetItem *line = lb->currentItem();
    // A current line that is not selected counts as no choice and gives -1.
    return line && line->isSelected() ? line->data(Qt::UserRole).toInt() : -1;
}

} // namespace tessel::dialogs
