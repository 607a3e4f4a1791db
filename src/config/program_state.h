#pragma once

#include "config/group_table.h"
#include "config/window_place.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace tessel {
inline namespace config {

// One item chosen on the command line: its group's slot and its position in that group (from 1).
struct CommandLineItem
{
    int group = 0;
    int item = 0;

    friend bool operator==(const CommandLineItem &, const CommandLineItem &) = default;
};

// A mirror that would move more than this share of an item's backed-up files to the trash (and at least
// kDeletionGuardLeastFiles of them) deletes nothing unless the user agrees.
inline constexpr int kDefaultDeletionGuardPercent = 50;
inline constexpr int kDeletionGuardLeastFiles = 50;

// The command line chooses at most this many groups and this many items.
inline constexpr int kCommandLineTableSize = 100;

// The program-wide state settled at start-up and kept until the end: the group table and what the
// settings file holds, the data files' places and what the command line asked for. One object, owned
// by the main window and passed to whoever needs it. The run flags and counters belong to the engine.
struct ProgramState : GroupTable
{
    // ERUNT.EXE as the registry entry names it or as found (may be empty).
    QString eruntlocation;

    // Settings-file options.
    bool showadvancedoptions = false;
    bool verboselogging = false;
    bool lowpriority = false; // the Priority menu's "Low" is checked (else "High")
    int deletionguardpercent = kDefaultDeletionGuardPercent; // 0: the deletion guard is off
    // A timestamped copy links files unchanged since the item's previous copy instead of copying them.
    bool linkunchangedcopies = true;
    // Desktop notifications after unattended runs: when one fails (or is stopped, or the settings could
    // not be saved), and also when one succeeds.
    bool notifyonfailure = true;
    bool notifyonsuccess = false;

    // The main window's place as last read from a settings file (apply with PlaceWindow) ...
    StoredWindowPlace storedwindowplace;
    // ... and its outer geometry as savedata writes it; the main window updates it before saving.
    QRect mainwindowplace;
    // Set when no real screen exists (an unattended run without a display): the window's place there
    // means nothing, so savedata writes storedwindowplace back exactly as it was read.
    bool keepstoredwindowplace = false;

    // The settings file's bytes as this program last read or wrote them (settingsknown set): what a save
    // merges from, and how it tells that another program wrote the file meanwhile.
    QByteArray settingsasread;
    bool settingsknown = false;
    // The text this program would write had nothing changed since (settings_save.h): a save whose text is
    // the same has nothing to write.
    QByteArray settingsbaseline;
    // settingsasread is exactly what this program writes for its table then: it holds nothing this
    // version does not know, so a save that finds the file unchanged needs no merge.
    bool settingsasreadcanonical = false;

    // Files and folders.
    QString datafilename;
    QString logfilename;
    QString documentsfolder;

    // The command line.
    QString commandlinetext;            // echo of the arguments, for the completion message
    QStringList commandlinenames;       // the name arguments, upper-cased, each once
    std::vector<int> commandlinegroups; // slots chosen by the names, in the order chosen
    std::vector<CommandLineItem> commandlineitems;
    bool quitafterbackup = false;
    bool latestonlyrequested = false;
    bool unattendedrun = false;

    // The main window's font size and display scale, for windows that should match it.
    int mainfontsize = 0;
    double displayscale = 1.0;
};

} // namespace config
} // namespace tessel
