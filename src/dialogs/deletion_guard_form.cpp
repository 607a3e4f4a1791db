/*
 * Builds the deletion guard's question as a modal dialog and maps its three buttons onto a
 * DeletionGuardAnswer stored in answer_. AskDeletionGuard creates the dialog over its owner, runs
 * it with exec and returns whatever was stored. Closing the dialog without a button leaves the
 * initial Keep.
 */
#include "dialogs/deletion_guard_form.h"

#include "common/application_info.h"
#include "dialogs/results_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tessel::dialogs {

using engine::DeletionGuardAnswer;

Tdeletionguardform::Tdeletionguardform(const QString &itemTitle, quint64 toTrash, quint64 inBackup,
                                       QWidget *parent)
    : QDialog(parent)
    , questionlabel(new QLabel(this))
    , deletebutton(new QPushButton(QStringLiteral("&Delete them"), this))
    , previewbutton(new QPushButton(QStringLiteral("&Preview"), this))
    , keepbutton(new QPushButton(QStringLiteral("&Keep them"), this))
{
    setObjectName(QStringLiteral("deletionguardform"));
    setWindowTitle(ApplicationTitle());

    // The question's carriage returns are paragraph breaks.
    questionlabel->setText(engine::DeletionGuardQuestion(itemTitle, toTrash, inBackup).replace(u'\r', u'\n'));
    questionlabel->setWordWrap(true);
    questionlabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    deletebutton->setToolTip(QStringLiteral("Move the files to the trash as the mirror says"));
    previewbutton->setToolTip(QStringLiteral("Delete nothing now, and show the list when the run has ended"));
    keepbutton->setToolTip(QStringLiteral("Delete nothing for this item this time"));

    auto *text = new QHBoxLayout;
    text->addWidget(icon);
    text->addWidget(questionlabel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // autoDefault lets Enter press whichever of the three buttons has focus.
    for (QPushButton *button : {deletebutton, previewbutton, keepbutton}) {
        button->setAutoDefault(true);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(text);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Keep is both the default button and the focused one, so Enter right after opening answers
    // Keep.
    keepbutton->setDefault(true);
    connect(deletebutton, &QPushButton::clicked, this, [this] { Answer(DeletionGuardAnswer::Delete); });
    connect(previewbutton, &QPushButton::clicked, this, [this] { Answer(DeletionGuardAnswer::Preview); });
    connect(keepbutton, &QPushButton::clicked, this, [this] { Answer(DeletionGuardAnswer::Keep); });
    // A screen reader reads the question when the window opens.
    setAccessibleDescription(questionlabel->text());
    setMinimumWidth(480);
    keepbutton->setFocus();
}

void Tdeletionguardform::Answer(DeletionGuardAnswer answer)
{
    // Only Delete accepts; Preview and Keep both reject, so exec's result cannot tell those two
    // apart and callers read answer() instead.
    answer_ = answer;
    if (answer == DeletionGuardAnswer::Delete)
        accept();
    else
        reject();
}

DeletionGuardAnswer AskDeletionGuard(QWidget *owner, const QString &itemTitle, quint64 toTrash,
                                     quint64 inBackup, int fontsize)
{
    Tdeletionguardform form(itemTitle, toTrash, inBackup, owner);
    SetWindowFontSize(&form, fontsize);
    form.exec();
    // Escape or the close button rejects without calling Answer, so answer() still holds Keep.
    return form.answer();
}

} // namespace tessel::dialogs
