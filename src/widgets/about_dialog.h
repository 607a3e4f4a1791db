#pragma once

#include "common/project_links.h"

#include <QDialog>
#include <QString>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The about box: the program's name and version, links to its pages and mail address, and the folder
// where it keeps its settings and log. A window keeps a TkxAboutDialog, sets what it should show and
// calls execute, which builds the box, shows it modally and frees it.
namespace tessel::widgets {

class TURLLabel;

class TAboutForm final : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QLabel *productname = nullptr;
    QLabel *version = nullptr;
    QLabel *Label1 = nullptr;
    TURLLabel *pagelabel = nullptr;
    QLabel *Label2 = nullptr;
    TURLLabel *page2label = nullptr;
    QLabel *Label3 = nullptr;
    TURLLabel *emaillabel = nullptr;
    QLabel *datalocationlabel = nullptr;
    QToolButton *UpDownLeft = nullptr; // the two arrows of the folder line
    QToolButton *UpDownRight = nullptr;
    QLineEdit *pathedit = nullptr;
    QFrame *Bevel1 = nullptr;
    QPushButton *OKButton = nullptr;

    // Hides the folder line, its label and arrows, and makes the box 50 pixels shorter.
    void HideDataPath();
};

class TkxAboutDialog
{
public:
    explicit TkxAboutDialog(QWidget *owner = nullptr)
        : owner_(owner)
    {}

    QString Title = QStringLiteral("About this program");
    QString ProgramName = QStringLiteral("Program Name");
    QString VersionString = QStringLiteral("v1.0");
    QString EmailAddress = ContactEmailAddress();
    QString EmailSubject;
    QString FilesLocationText = QStringLiteral("Data files location");
    QString DataPath;
    bool PositionCentered = true; // else at FormLeft, FormTop
    int FormLeft = 0;
    int FormTop = 0;
    bool Scaled = true;
    bool ShowHint = false;
    bool AutoScroll = false;

    // The box as execute shows it; for execute and for tests.
    std::unique_ptr<TAboutForm> CreateForm() const;
    void execute() const;

private:
    QWidget *owner_;
};

} // namespace tessel::widgets
