/*
 * Builds and runs the dialog that edits one backup item. The constructor places the controls at
 * design coordinates and connects the reactions that show, hide, move and enable them; FitToFont
 * then reshapes the layout for the font, and again on each font change. SetChoices and Fill put
 * choices into the controls and Choices reads them back. okbuttonClick builds a record from them,
 * refuses texts FirstUnkeptText flags and asks about each validation problem before accepting. The
 * registry mode chosen at construction changes the checks and the file chooser, and
 * ArrangeForRegistry fills and locks the controls for the registry entry.
 */
#include "dialogs/item_editor_form.h"

#include "common/choosers.h"
#include "common/messages.h"
#include "common/paths.h"
#include "config/item_line_text.h"
#include "dialogs/form_helpers.h"
#include "widgets/modal_windows.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tessel::dialogs {
namespace {

// Design places, in pixels of the client area.
constexpr int kClientWidth = 572;
constexpr int kEditLeft = 16;
constexpr int kEditWidth = 380;
constexpr int kButtonLeft = 408;
constexpr int kButtonWidth = 148;
// The file button's top for each operation: OperationChanged moves it up to 129 when executing, as
// the folder button above it is hidden then.
constexpr int kFileButtonTopForCopy = 142;
constexpr int kFileButtonTopForProgram = 129;
// In registry mode the source box moves this far right and narrows by as much, keeping its right
// edge.
constexpr int kRegistryEditShift = 64;

QPushButton *Button(QWidget *parent, const QString &text, const QRect &place)
{
    auto *button = new QPushButton(text, parent);
    button->setGeometry(place);
    // Enter presses the focused button; elsewhere it presses Ok, the default.
    button->setAutoDefault(true);
    return button;
}

// Makes a check box or radio button sized to its caption; an empty hint leaves no tooltip.
template <typename Box>
Box *Choice(QWidget *parent, const QString &text, int left, int top, const QString &hint = QString())
{
    auto *box = new Box(text, parent);
    box->move(left, top);
    box->adjustSize();
    box->setToolTip(hint);
    return box;
}

QLabel *Label(QWidget *parent, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

// For "D:/Backups/" this gives "D:/Backups"; a lone "/" has size 1 and stays as it is.
QString ChosenFolderText(const QString &chosen)
{
    if (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        return chosen.left(chosen.size() - 1);
    return chosen;
}

Tedititemform::Tedititemform(const QString &documentsfolder, bool registrymode, QWidget *parent)
    : QDialog(parent)
    , documentsfolder_(documentsfolder)
    , registrymode_(registrymode)
{
    setObjectName(QStringLiteral("edititemform"));
    setWindowTitle(QStringLiteral("Editing backup item"));

    namelabel = Label(this, QStringLiteral("Item name: "), kEditLeft, 18);
    nameedit = new QLineEdit(QStringLiteral("Unnamed item"), this);
    nameedit->setGeometry(100, 14, 296, 26);
    copybutton =
        Button(this, QStringLiteral("Copy from last item"), QRect(kButtonLeft, 13, kButtonWidth, 28));
    copybutton->setToolTip(QStringLiteral("Copy details from the last item in list"));

    operationgb = new QGroupBox(QStringLiteral("Operation to perform "), this);
    operationgb->setGeometry(kEditLeft, 50, kClientWidth - 2 * kEditLeft, 52);
    filerb = Choice<QRadioButton>(operationgb, QStringLiteral("Copy files and folders"), 12, 22);
    executerb = Choice<QRadioButton>(operationgb, QStringLiteral("Execute a file"), 260, 22);
    // Checked before the reactions are connected, so OperationChanged does not run here; the
    // labels are built with the copy captions already.
    filerb->setChecked(true);

    sourcelabel = Label(this, QStringLiteral("Source:"), kEditLeft, 112);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(kEditLeft, 132, kEditWidth, 26);
    browseforfolderbuttton =
        Button(this, QStringLiteral("&Browse for folder"), QRect(kButtonLeft, 108, kButtonWidth, 28));
    browseforfilebutton = Button(this, QStringLiteral("&Browse for file"),
                                 QRect(kButtonLeft, kFileButtonTopForCopy, kButtonWidth, 28));

    Label2 = Label(this, QStringLiteral("Destination:"), kEditLeft, 178);
    Edit2 = new QLineEdit(this);
    Edit2->setGeometry(kEditLeft, 198, kEditWidth, 26);
    browsebuttton2 =
        Button(this, QStringLiteral("&Browse for folder"), QRect(kButtonLeft, 197, kButtonWidth, 28));

    copyoptionsgp = new QGroupBox(QStringLiteral(" Copy options "), this);
    copyoptionsgp->setGeometry(kEditLeft, 240, 250, 84);
    plainrb = Choice<QRadioButton>(
        copyoptionsgp, QStringLiteral("Plain copy"), 12, 24,
        QStringLiteral("Copy all files, even if they already\nexist at the destination"));
    newerrb =
        Choice<QRadioButton>(copyoptionsgp, QStringLiteral("Copy only if newer"), 12, 52,
                             QStringLiteral("Files will only be copied if they are\nmore recent versions (or "
                                            "if they don't\nexist at the destination)"));
    plainrb->setChecked(true);

    foldergb = new QGroupBox(QStringLiteral(" Folder-based operations  "), this);
    foldergb->setGeometry(280, 240, kClientWidth - 280 - kEditLeft, 84);
    foldergb->setToolTip(QStringLiteral("When the source is the name of a folder"));
    recursecb = Choice<QCheckBox>(foldergb, QStringLiteral("Include subfolders"), 12, 24,
                                  QStringLiteral("Subfolders and their contents will also be backed-up."));
    prevvercb =
        Choice<QCheckBox>(foldergb, QStringLiteral("Generate destination timestamp"), 12, 52,
                          QStringLiteral("Destination folder will have its name appended with the date "
                                         "and time, preserving previous backups."));

    propagategp = new QGroupBox(QStringLiteral(" Propagate deletions (synchronize) "), this);
    propagategp->setGeometry(kEditLeft, 334, kClientWidth - 2 * kEditLeft, 106);
    noproprb = Choice<QRadioButton>(
        propagategp, QStringLiteral("Don't propagate deletions"), 12, 24,
        QStringLiteral("Nothing will be deleted from the destination\n(No synchronization)"));
    proponcerb = Choice<QRadioButton>(
        propagategp, QStringLiteral("Propagate deletions only once"), 12, 50,
        QStringLiteral(
            "Deleted files and folders in the source folder will\nbe deleted in the destination. But "
            "this will happen\nonly once, and this backup item will then revert\nto \"Don't "
            "propagate deletions\".\n(Files are deleted to the recycle bin)"));
    proprb =
        Choice<QRadioButton>(propagategp, QStringLiteral("Propagate deletions"), 12, 76,
                             QStringLiteral("Deleted files and folders in the source\nfolder will be deleted "
                                            "in the destination.\n(Files are deleted to the recycle bin)"));
    noproprb->setChecked(true);

    keepgp = new QGroupBox(QStringLiteral(" Timestamped copies "), this);
    keepgp->setGeometry(kEditLeft, 450, kClientWidth - 2 * kEditLeft, 100);
    keepgp->setToolTip(
        QStringLiteral("For a plain copy with \"Generate destination timestamp\": after a run "
                       "without failures, older copies are deleted for good, not to the trash"));
    keepcb = Choice<QCheckBox>(keepgp, QStringLiteral("Keep at most"), 12, 24);
    keepspin = new QSpinBox(keepgp);
    // The spin box's lowest value is 1; Choices reports 0 when "Keep at most" is unchecked,
    // whatever the spin box holds.
    keepspin->setRange(1, kMostKeptCopies);
    keepspin->setValue(10);
    keepspin->setAccessibleName(QStringLiteral("Timestamped copies to keep"));
    // Placed at left 0 for now; FitToFont moves this caption and thinlabel beside and below their
    // boxes.
    keeplabel = Label(keepgp, QStringLiteral("timestamped copies"), 0, 26);
    thincb = Choice<QCheckBox>(keepgp, QStringLiteral("Thin out older copies:"), 12, 54);
    thinlabel = Label(keepgp,
                      QStringLiteral("all of the last day, one a day for a week, one a week for a month, one "
                                     "a month beyond"),
                      0, 56);
    // The thin-out box takes its rule's text as its description, as the rule is a separate label.
    thincb->setAccessibleDescription(SpokenCaption(thinlabel->text()));

    enabledcb = Choice<QCheckBox>(this, QStringLiteral("Enabled"), kEditLeft, 548,
                                  QStringLiteral("Whether this item is enabled"));
    enabledcb->setChecked(true);
    advancedoptionscb = Choice<QCheckBox>(this, QStringLiteral("Show advanced options"), kEditLeft, 576);
    okbutton = Button(this, QStringLiteral("&Ok"), QRect(344, 564, 100, 32));
    cancelbutton = Button(this, QStringLiteral("&Cancel"), QRect(456, 564, 100, 32));
    okbutton->setDefault(true);

    namelabel->setBuddy(nameedit);
    sourcelabel->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    for (QLineEdit *edit : {nameedit, Edit1, Edit2})
        KeepOnOneLine(edit);

    // The tab order follows the controls from top to bottom and left to right as the window shows
    // them.
    const QList<QWidget *> order = {nameedit,
                                    copybutton,
                                    filerb,
                                    executerb,
                                    Edit1,
                                    browseforfolderbuttton,
                                    browseforfilebutton,
                                    Edit2,
                                    browsebuttton2,
                                    plainrb,
                                    newerrb,
                                    recursecb,
                                    prevvercb,
                                    noproprb,
                                    proponcerb,
                                    proprb,
                                    keepcb,
                                    keepspin,
                                    thincb,
                                    enabledcb,
                                    advancedoptionscb,
                                    okbutton,
                                    cancelbutton};
    // Each control is chained to the one before it, starting from the second.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // filerb and executerb share their group, so each switch of operation toggles filerb once,
    // either on or off.
    connect(filerb, &QRadioButton::toggled, this, [this] { OperationChanged(); });
    connect(advancedoptionscb, &QCheckBox::toggled, this, [this](bool on) { ShowAdvancedControls(on); });
    connect(prevvercb, &QCheckBox::toggled, this, [this] { TimestampOrPropagationClicked(); });
    for (QAbstractButton *control : std::initializer_list<QAbstractButton *>{prevvercb, plainrb, keepcb})
        connect(control, &QAbstractButton::toggled, this, [this] { KeepControlsFollow(); });
    // A radio switch toggles two buttons, one off and one on; reacting only to the one turned on
    // makes the check run once per change.
    for (QRadioButton *choice : {noproprb, proponcerb, proprb}) {
        connect(choice, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                TimestampOrPropagationClicked();
        });
    }
    connect(okbutton, &QPushButton::clicked, this, &Tedititemform::okbuttonClick);
    connect(cancelbutton, &QPushButton::clicked, this, &Tedititemform::reject);
    connect(copybutton, &QPushButton::clicked, this, &Tedititemform::copybuttonClick);
    connect(browseforfolderbuttton, &QPushButton::clicked, this, &Tedititemform::browseforfolderbutttonClick);
    connect(browsebuttton2, &QPushButton::clicked, this, &Tedititemform::browsebuttton2Click);
    connect(browseforfilebutton, &QPushButton::clicked, this, &Tedititemform::browseforfilebuttonClick);

    // The initial checks above came before these connections, so the advanced and keep controls
    // are brought to their state here by direct calls.
    ShowAdvancedControls(false);
    KeepControlsFollow();
    NameControlsForScreenReaders(this);
    // Two buttons share a caption; read out, each says which box it fills.
    browseforfolderbuttton->setAccessibleName(QStringLiteral("Browse for source folder"));
    browsebuttton2->setAccessibleName(QStringLiteral("Browse for destination folder"));
    // Runs once now; changeEvent runs it again when the font changes later.
    FitToFont();
}

void Tedititemform::showEvent(QShowEvent *event)
{
    // In registry mode a show leaves the advanced controls as they are; otherwise each show makes
    // them follow the check box.
    if (!registrymode_)
        ShowAdvancedControls(advancedoptionscb->isChecked());
    QDialog::showEvent(event);
}

void Tedititemform::changeEvent(QEvent *event)
{
    // The base class handles the event first, so the new font is in place when FitToFont measures.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitToFont();
}

void Tedititemform::FitToFont()
{
    // Captions are sized first, as the geometry below reads their widths.
    for (QLabel *label : findChildren<QLabel *>())
        label->adjustSize();
    for (QAbstractButton *choice : findChildren<QAbstractButton *>()) {
        if (qobject_cast<QCheckBox *>(choice) || qobject_cast<QRadioButton *>(choice))
            choice->adjustSize();
    }
    // The buttons keep their right edge and grow to the left when their text needs it.
    int buttonsLeft = kButtonLeft;
    for (QPushButton *button : {copybutton, browseforfolderbuttton, browseforfilebutton, browsebuttton2}) {
        // A button whose text needs 170 pixels gets width 170 and left 408 + 148 - 170 = 386;
        // buttonsLeft then becomes 386, and the edit boxes end 12 pixels before it, at 374.
        const int width = qMax(kButtonWidth, button->sizeHint().width());
        button->setGeometry(kButtonLeft + kButtonWidth - width, button->y(), width, button->height());
        buttonsLeft = qMin(buttonsLeft, button->x());
    }
    // The two option groups share their row: the copy options as wide as their longer choice needs.
    const int copyWidth = qMax(150, qMax(plainrb->width(), newerrb->width()) + 2 * plainrb->x());
    copyoptionsgp->resize(copyWidth, copyoptionsgp->height());
    const int folderLeft = kEditLeft + copyWidth + 14;
    foldergb->setGeometry(folderLeft, foldergb->y(), kClientWidth - kEditLeft - folderLeft,
                          foldergb->height());
    // The spin box follows the "Keep at most" box, at least 70 wide, and its caption follows it,
    // centred on the check box's height.
    keepspin->setGeometry(keepcb->x() + keepcb->width() + 4, 21, qMax(70, keepspin->sizeHint().width()), 26);
    keeplabel->move(keepspin->x() + keepspin->width() + 6,
                    keepcb->y() + (keepcb->height() - keeplabel->height()) / 2);
    // The rule in words goes below its box, indented; the box around them, and everything below it, follow
    // its height in this font.
    const int ruleLeft = thincb->x() + 20;
    const int ruleWidth = keepgp->width() - 12 - ruleLeft;
    thinlabel->setWordWrap(true);
    thinlabel->setGeometry(ruleLeft, thincb->geometry().bottom() + 1, ruleWidth,
                           thinlabel->heightForWidth(ruleWidth));
    // The group ends 10 pixels below the wrapped rule, and the rows below it are placed from that
    // bottom.
    keepgp->resize(keepgp->width(), thinlabel->geometry().bottom() + 10);
    const int belowKeep = keepgp->geometry().bottom() + 1;
    enabledcb->move(kEditLeft, belowKeep + 14);
    advancedoptionscb->move(kEditLeft, enabledcb->y() + 28);
    for (QPushButton *button : {okbutton, cancelbutton})
        button->move(button->x(), enabledcb->y() + 16);
    // The window is fixed in size, ending 18 pixels below whichever of the last check box and Ok
    // reaches lower.
    setFixedSize(kClientWidth,
                 qMax(advancedoptionscb->geometry().bottom(), okbutton->geometry().bottom()) + 18);
    const int editRight = buttonsLeft - 12;
    // The name box starts at its design place, 100, or further right when its label is wider; the
    // two boxes below keep their left edge and end at editRight.
    const int nameLeft = qMax(100, namelabel->x() + namelabel->width() + 4);
    nameedit->setGeometry(nameLeft, nameedit->y(), editRight - nameLeft, nameedit->height());
    for (QLineEdit *edit : {Edit1, Edit2})
        edit->resize(editRight - edit->x(), edit->height());
}

void Tedititemform::OperationChanged()
{
    // Runs each time filerb toggles, including when SetChoices, copybuttonClick or
    // ArrangeForRegistry switch the operation.
    const bool copying = filerb->isChecked();
    sourcelabel->setText(copying ? QStringLiteral("Source:") : QStringLiteral("File to execute:"));
    Label2->setText(copying ? QStringLiteral("Destination:") : QStringLiteral("Parameters:"));
    sourcelabel->adjustSize();
    Label2->adjustSize();
    // Executing a file hides the copy options, the folder group and the advanced check box, as
    // well as both folder buttons.
    for (QWidget *control : std::initializer_list<QWidget *>{foldergb, copyoptionsgp, advancedoptionscb,
                                                             browseforfolderbuttton, browsebuttton2})
        control->setVisible(copying);
    browseforfilebutton->move(browseforfilebutton->x(),
                              copying ? kFileButtonTopForCopy : kFileButtonTopForProgram);
    // The screen reader names follow the labels.
    Edit1->setAccessibleName(SpokenCaption(sourcelabel->text()));
    Edit2->setAccessibleName(SpokenCaption(Label2->text()));
}

void Tedititemform::ShowAdvancedControls(bool shown)
{
    prevvercb->setVisible(shown);
    propagategp->setVisible(shown);
    // keepgp is never shown in registry mode; prevvercb sits inside foldergb, so it shows only
    // while that group does too.
    keepgp->setVisible(shown && !registrymode_);
}

void Tedititemform::KeepControlsFollow()
{
    // The keep and thin-out controls apply only to a plain copy with a timestamp; the count and
    // its caption also need "Keep at most" checked.
    const bool applies = prevvercb->isChecked() && plainrb->isChecked();
    for (QWidget *control : std::initializer_list<QWidget *>{keepcb, thincb, thinlabel})
        control->setEnabled(applies);
    keepspin->setEnabled(applies && keepcb->isChecked());
    keeplabel->setEnabled(applies && keepcb->isChecked());
}

void Tedititemform::TimestampOrPropagationClicked()
{
    // Runs when prevvercb changes either way and when a propagation choice is turned on;
    // unchecking the timestamp leaves the condition false, so nothing is shown.
    if (prevvercb->isChecked() && !noproprb->isChecked())
        ShowInformation(TimestampOverridesPropagationWarning());
}

void Tedititemform::SetChoices(const ItemEditorChoices &choices)
{
    // The reactions are connected, so setting the controls runs them: switching the operation
    // rearranges the window, and a timestamp checked while propagation is on brings up the
    // timestamp message.
    nameedit->setText(choices.name);
    (choices.executefile ? executerb : filerb)->setChecked(true);
    Edit1->setText(choices.source);
    Edit2->setText(choices.dest);
    (choices.plaincopy ? plainrb : newerrb)->setChecked(true);
    (choices.propagation == nopropagate     ? noproprb
     : choices.propagation == propagateonce ? proponcerb
                                            : proprb)
        ->setChecked(true);
    enabledcb->setChecked(choices.enabled);
    recursecb->setChecked(choices.recurse);
    prevvercb->setChecked(choices.timestamp);
    // A count of 0 unchecks the box and leaves the spin box's value, 10 at first, untouched; a
    // count above 0 goes into the spin box, clamped to its range.
    keepcb->setChecked(choices.keepatmost > 0);
    if (choices.keepatmost > 0)
        keepspin->setValue(choices.keepatmost);
    thincb->setChecked(choices.thinoutcopies);
}

void Tedititemform::Fill(const titemrecord &item)
{
    SetChoices(ChoicesFromRecord(item));
}

ItemEditorChoices Tedititemform::Choices() const
{
    ItemEditorChoices choices;
    choices.name = nameedit->text();
    choices.executefile = executerb->isChecked();
    choices.source = Edit1->text();
    choices.dest = Edit2->text();
    choices.plaincopy = plainrb->isChecked();
    choices.recurse = recursecb->isChecked();
    choices.timestamp = prevvercb->isChecked();
    // proprb is looked at first, then proponcerb; with neither checked the item does not
    // propagate.
    choices.propagation = proprb->isChecked()       ? dopropagate
                          : proponcerb->isChecked() ? propagateonce
                                                    : nopropagate;
    choices.keepatmost = keepcb->isChecked() ? keepspin->value() : 0;
    choices.thinoutcopies = thincb->isChecked();
    choices.enabled = enabledcb->isChecked();
    return choices;
}

QString Tedititemform::TextFieldName(ItemText field) const
{
    // The title's name is fixed; the other two come from their label's current caption, which
    // changes with the operation and in registry mode.
    QString name = QStringLiteral("item name");
    if (field != ItemText::Title)
        name = SpokenCaption((field == ItemText::Source ? sourcelabel : Label2)->text());
    // In a sentence: "source", "file to execute", "location of ERUNT.EXE".
    if (!name.isEmpty())
        name[0] = name[0].toLower();
    return name;
}

void Tedititemform::okbuttonClick()
{
    // While a window of its own is open above this one, Ok does nothing.
    if (widgets::ModalWindowAbove(this))
        return;
    // What the settings file would change is refused before anything is asked.
    titemrecord stored = BuildItemRecord(Choices()).record;
    // In registry mode the checked source carries RegistryMarker() before the typed text, so the
    // check sees the text as the record would hold it.
    if (registrymode_)
        stored.source = RegistryMarker() + Edit1->text();
    // The first text flagged is named in a message, its box gets the focus and the dialog stays
    // open.
    if (const std::optional<UnkeptText> unkept = FirstUnkeptText(stored)) {
        ShowInformation(UnkeptTextMessage(*unkept, TextFieldName(unkept->field)));
        (unkept->field == ItemText::Title    ? nameedit
         : unkept->field == ItemText::Source ? Edit1
                                             : Edit2)
            ->setFocus();
        return;
    }
    // Each problem is put as a question; answering no to any leaves the dialog open, and it closes
    // only when all are accepted or there are none.
    for (const QString &problem : ItemValidationProblems(Choices(), registrymode_)) {
        if (!AskVerify(ValidationQuestion(problem)))
            return;
    }
    accept();
}

void Tedititemform::copybuttonClick()
{
    // Nothing happens without a list or with an empty one.
    if (widgets::ModalWindowAbove(this) || !workingitems_ || workingitems_->empty())
        return;
    const titemrecord &last = workingitems_->back();
    // Everything but the operation first, then the operation, as its click reaction arranges the window.
    ItemEditorChoices choices = ChoicesFromRecord(last);
    // Passing the current operation keeps SetChoices from switching it; the switch to the last
    // item's operation comes afterwards.
    choices.executefile = executerb->isChecked();
    SetChoices(choices);
    (last.executefile ? executerb : filerb)->setChecked(true);
}

void Tedititemform::reject()
{
    if (!widgets::ModalWindowAbove(this))
        QDialog::reject();
}

QString Tedititemform::StartFolder(const QString &text, const QString &fallback) const
{
    // A text naming an existing folder is used as it is; otherwise its parent folder, say
    // "D:/Data" for "D:/Data/list.txt", if that exists; else the fallback.
    QString trimmed = TrimmedText(text);
    if (FolderExists(trimmed))
        return trimmed;
    QString folder = ParentFolder(trimmed);
    if (FolderExists(folder))
        return folder;
    return fallback;
}

void Tedititemform::BrowseFolderInto(QLineEdit *edit, const QString &title, bool allowNewFolder)
{
    if (widgets::ModalWindowAbove(this))
        return;
    const QString chosen =
        BrowseForFolder(title, StartFolder(edit->text(), documentsfolder_), allowNewFolder);
    // An empty result leaves the box as it was.
    if (!chosen.isEmpty())
        edit->setText(ChosenFolderText(chosen));
}

void Tedititemform::browseforfolderbutttonClick()
{
    // The source chooser offers no new folder; the destination chooser below does.
    BrowseFolderInto(Edit1, QStringLiteral("Select folder to backup:"), false);
}

void Tedititemform::browsebuttton2Click()
{
    BrowseFolderInto(Edit2, QStringLiteral("Select your backup destination:"), true);
}

void Tedititemform::browseforfilebuttonClick()
{
    if (widgets::ModalWindowAbove(this))
        return;
    QString title = QStringLiteral("Select file to backup");
    QString filter = QStringLiteral("All files|*.*");
    QString start = documentsfolder_;
    // In registry mode the chooser looks for the ERUNT program and starts in the folder of the
    // known location when there is one; a usable text in Edit1 still comes first through
    // StartFolder.
    if (registrymode_) {
        title = QStringLiteral("Select location of ERUNT.EXE");
        filter = QStringLiteral("ERUNT.EXE|ERUNT.EXE|All files|*.*");
        const QString eruntfolder = ParentFolder(eruntlocation_);
        if (!eruntlocation_.isEmpty() && FolderExists(eruntfolder))
            start = eruntfolder;
    }
    const QString chosen = ChooseFileToOpen(title, filter, StartFolder(Edit1->text(), start));
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

void Tedititemform::ArrangeForRegistry(const QString &eruntlocation, const titemrecord &entry,
                                       bool rowchecked)
{
    eruntlocation_ = eruntlocation;
    Edit1->setText(eruntlocation);
    // Edit1 moves right by kRegistryEditShift and takes Edit2's width less the same amount; as
    // FitToFont gives both boxes the same left edge and width, Edit1's right edge stays in line
    // with Edit2's.
    Edit1->setGeometry(Edit1->x() + kRegistryEditShift, Edit1->y(), Edit2->width() - kRegistryEditShift,
                       Edit1->height());
    nameedit->setText(entry.title);
    nameedit->setReadOnly(true);
    Edit2->setText(entry.dest);
    Edit2->setToolTip(QStringLiteral("Folder location to backup the registry"));
    // When the operation was copying, checking executerb runs OperationChanged, which sets the
    // execute captions and hides the copy controls.
    executerb->setChecked(true);
    ShowAdvancedControls(false);
    // Set after the operation switch so OperationChanged's caption does not replace it.
    sourcelabel->setText(QStringLiteral("Location of ERUNT.EXE:"));
    sourcelabel->adjustSize();
    Edit1->setAccessibleName(SpokenCaption(sourcelabel->text()));
    // The operation, copy type, propagation choices and copy button are locked for the registry
    // entry.
    for (QWidget *control : std::initializer_list<QWidget *>{operationgb, filerb, executerb, plainrb, newerrb,
                                                             noproprb, proponcerb, proprb, copybutton})
        control->setEnabled(false);
    // The timestamp is always on for the registry entry and cannot be unchecked.
    prevvercb->setChecked(true);
    prevvercb->setEnabled(false);
    enabledcb->setChecked(rowchecked);
}

} // namespace tessel::dialogs
