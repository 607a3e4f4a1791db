#include "dialogs/find_form.h"

#include "common/messages.h"
#include "dialogs/form_helpers.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tessel::dialogs {

Tfindform::Tfindform(FindContext context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , findlabel(new QLabel(QStringLiteral("Find:"), this))
    , finded(new QLineEdit(this))
    , searchbtn(new QPushButton(QStringLiteral("&Search"), this))
    , titlescb(new QCheckBox(QStringLiteral("Search group and item titles"), this))
    , fnamescb(new QCheckBox(QStringLiteral("Search source file or folder names"), this))
    , ListBox1(new QListWidget(this))
    , locatebtn(new QPushButton(QStringLiteral("Locate item"), this))
    , cancelbtn(new QPushButton(QStringLiteral("&Cancel"), this))
    , sStatusBar1(new QStatusBar(this))
    , statuspanel(new QLabel(this))
    , context_(std::move(context))
{
    setObjectName(QStringLiteral("findform"));
    setWindowTitle(QStringLiteral("Search"));
    finded->clear();
    titlescb->setChecked(true);
    fnamescb->setChecked(true);
    findlabel->setBuddy(finded);
    ListBox1->setAccessibleName(QStringLiteral("Matches"));
    sStatusBar1->addWidget(statuspanel, 1);
    sStatusBar1->setSizeGripEnabled(false);
    KeepOnOneLine(finded);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(findlabel);
    findRow->addWidget(finded, 1);
    findRow->addWidget(searchbtn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(locatebtn);
    buttons->addWidget(cancelbtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(titlescb);
    layout->addWidget(fnamescb);
    layout->addWidget(ListBox1, 1);
    layout->addLayout(buttons);
    layout->addWidget(sStatusBar1);
    layout->setContentsMargins(10, 10, 10, 0);

    setTabOrder(finded, searchbtn);
    setTabOrder(searchbtn, titlescb);
    setTabOrder(titlescb, fnamescb);
    setTabOrder(fnamescb, ListBox1);
    setTabOrder(ListBox1, locatebtn);
    setTabOrder(locatebtn, cancelbtn);

    searchbtn->setDefault(true);
    connect(searchbtn, &QPushButton::clicked, this, &Tfindform::searchbtnClick);
    connect(locatebtn, &QPushButton::clicked, this, &Tfindform::locatebtnClick);
    connect(cancelbtn, &QPushButton::clicked, this, &QWidget::hide);
    // Enter in the text box searches: the default button of a window that is not a dialog.
    connect(finded, &QLineEdit::returnPressed, this, &Tfindform::searchbtnClick);
    NameControlsForScreenReaders(this);
    resize(460, 420);
}

void Tfindform::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tfindform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Activated();
}

void Tfindform::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Activation can arrive late from the window system; a hidden window is no longer the user's.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        Activated();
}

void Tfindform::Activated()
{
    finded->setFocus();
    if (context_.activated)
        context_.activated();
    if (context_.ownerframe) {
        const QRect owner = context_.ownerframe();
        int left = owner.right() + 1;
        if (const QScreen *screen = this->screen()) {
            const int screenWidth = screen->geometry().width();
            if (left + frameGeometry().width() > screenWidth)
                left = screenWidth - frameGeometry().width();
        }
        move(left, owner.top() + 100);
    }
}

void Tfindform::searchbtnClick()
{
    const SearchRequest request{finded->text(), titlescb->isChecked(), fnamescb->isChecked()};
    const QString refusal = SearchRefusal(request);
    if (!refusal.isEmpty()) {
        ShowInformation(refusal);
        return;
    }
    matches_.clear();
    ListBox1->clear();
    if (!context_.table || context_.table->groupcount == 0)
        return;
    matches_ = SearchGroups(*context_.table, SearchNeedle(request.text), request.titles, request.filenames);
    ListBox1->setUpdatesEnabled(false);
    for (const SearchMatch &match : matches_)
        ListBox1->addItem(match.line);
    ListBox1->setUpdatesEnabled(true);
    statuspanel->setText(MatchCountText(ListBox1->count()));
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void Tfindform::locatebtnClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= matches_.size())
        return;
    const SearchMatch match = matches_[static_cast<std::size_t>(row)];
    // The groups may have changed since the search: a match that no longer exists goes nowhere.
    if (!context_.table || match.group >= context_.table->groupcount ||
        (match.item > 0 && static_cast<std::size_t>(match.item) >=
                               context_.table->groups[static_cast<std::size_t>(match.group)].size()))
        return;
    hide();
    if (context_.locate)
        context_.locate(match.group, match.item);
}

} // namespace tessel::dialogs
