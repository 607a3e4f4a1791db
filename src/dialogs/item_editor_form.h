#pragma once

#include "config/backup_item.h"
#include "config/group_table.h"
#include "config/item_editor_rules.h"
#include "config/stored_text.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The item editor: one backup item's name, operation, source and destination (or program and
// parameters), copy type, subfolders, timestamp, deletion propagation and whether it is enabled. It only
// checks its input; the caller turns its choices into a record. In registry mode it edits the fixed
// registry entry: ERUNT's place, the destination typed, the timestamp always on.
namespace tessel::dialogs {

class Tedititemform : public QDialog
{
    Q_OBJECT
public:
    // documentsfolder: where the choosers start. registrymode: the registry entry's layout and checks.
    Tedititemform(const QString &documentsfolder, bool registrymode, QWidget *parent = nullptr);

    // The controls as the record fills them (the click reactions run, as a user's clicks would).
    void Fill(const titemrecord &item);
    void SetChoices(const ItemEditorChoices &choices);
    ItemEditorChoices Choices() const;
    // The list "Copy from last item" copies from; null leaves the button nothing to copy.
    void SetWorkingItems(const tbackupgroup *workingitems) { workingitems_ = workingitems; }
    // The registry entry's editor: ERUNT's location in the source line, the entry's title (fixed) and
    // destination, "Enabled" as its row's check mark.
    void ArrangeForRegistry(const QString &eruntlocation, const titemrecord &entry, bool rowchecked);
    bool registrymode() const { return registrymode_; }

    QLabel *namelabel;
    QLineEdit *nameedit;
    QPushButton *copybutton;
    QGroupBox *operationgb;
    QRadioButton *filerb;
    QRadioButton *executerb;
    QLabel *sourcelabel;
    QLineEdit *Edit1;
    QPushButton *browseforfolderbuttton;
    QPushButton *browseforfilebutton;
    QLabel *Label2;
    QLineEdit *Edit2;
    QPushButton *browsebuttton2;
    QGroupBox *copyoptionsgp;
    QRadioButton *plainrb;
    QRadioButton *newerrb;
    QGroupBox *foldergb;
    QCheckBox *recursecb;
    QCheckBox *prevvercb;
    QGroupBox *propagategp;
    QRadioButton *noproprb;
    QRadioButton *proponcerb;
    QRadioButton *proprb;
    QCheckBox *enabledcb;
    QCheckBox *advancedoptionscb;
    QPushButton *okbutton;
    QPushButton *cancelbutton;

    // Handlers.
    void okbuttonClick();
    void copybuttonClick();
    void browseforfolderbutttonClick();
    void browsebuttton2Click();
    void browseforfilebuttonClick();

    // Cancel, Escape and the close box; nothing while a window of its own is open above it.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A text field's name as the window shows it, for messages about it ("source", "parameters").
    QString TextFieldName(ItemText field) const;
    // Sizes the captions to the window's font and keeps the edit boxes clear of their labels and of the
    // buttons beside them; the callers set the font size after building the window.
    void FitToFont();
    void OperationChanged();
    void ShowAdvancedControls(bool shown);
    void TimestampOrPropagationClicked();
    // The folder a chooser starts in for the text of an edit box.
    QString StartFolder(const QString &text, const QString &fallback) const;
    void BrowseFolderInto(QLineEdit *edit, const QString &title, bool allowNewFolder);

    QString documentsfolder_;
    QString eruntlocation_;
    bool registrymode_;
    const tbackupgroup *workingitems_ = nullptr;
};

// The folder a folder chooser hands back, as the edit box takes it: a trailing "/" is removed unless the
// path is the root itself.
QString ChosenFolderText(const QString &chosen);

} // namespace tessel::dialogs
