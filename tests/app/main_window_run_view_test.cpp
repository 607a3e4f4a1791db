#include "app/main_window.h"

#include "common/program_folders.h"
#include "engine/folder_engine.h"
#include "log/backup_log.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessel::app {
namespace {

using engine::RunLabel;

// Counts how often a label was given a new hint: the file label gets one with every path it shows.
class HintChanges : public QObject
{
public:
    explicit HintChanges(QLabel *label) { label->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::ToolTipChange;
        return false;
    }
};

class RunViewInTheWindow : public ::testing::Test
{
protected:
    RunViewInTheWindow()
    {
        SetProgramFolder(programFolder.path());
        form.show();
    }
    QTemporaryDir programFolder;
    TForm1 form{{}};
};

TEST_F(RunViewInTheWindow, LabelsTakeTheirTextWhenMessagesAreServed)
{
    const QString path = QStringLiteral("/backup/Docs/Letters/old.txt");
    form.runstate().backingup = true;
    form.runView().SetLabelText(RunLabel::itemlabel, QStringLiteral("Item: Docs - Letters"));
    form.runView().showcopying(QStringLiteral("Deleting: "));
    form.runView().SetLabelText(RunLabel::filelabel, QStringLiteral("..."));
    form.runView().ShowFilePath(path);
    form.runView().updatenumfileslabel(33);
    EXPECT_EQ(form.itemlabel->text(), QString());
    EXPECT_EQ(form.filelabel->text(), QString());

    form.runView().ProcessPendingMessages();
    EXPECT_EQ(form.itemlabel->text(), QStringLiteral("Item: Docs - Letters"));
    EXPECT_EQ(form.copyinglabel->text(), QStringLiteral("Deleting: "));
    EXPECT_GE(form.copyinglabel->width(),
              form.copyinglabel->fontMetrics().horizontalAdvance(QStringLiteral("Deleting: ")));
    EXPECT_EQ(form.filelabel->text(), path); // the newest text wins, and a short path stays whole
    EXPECT_EQ(form.filelabel->toolTip(), path);
    EXPECT_EQ(form.numfileslabel->text(), QStringLiteral("Files: 33"));

    // A long path is shortened to the label when it is shown.
    const QString longPath = QStringLiteral("/backup") +
                             QStringLiteral("/a-rather-long-folder-name").repeated(40) +
                             QStringLiteral("/file.txt");
    form.runView().ShowFilePath(longPath);
    form.runView().ProcessPendingMessages();
    EXPECT_TRUE(form.filelabel->text().endsWith(QLatin1String("/file.txt")));
    EXPECT_LE(form.filelabel->fontMetrics().horizontalAdvance(form.filelabel->text()),
              form.filelabel->width());
    EXPECT_EQ(form.filelabel->toolTip(), longPath);

    // Outside a run, a label changes at once, after anything still waiting.
    form.runView().SetLabelText(RunLabel::itemlabel, QStringLiteral("Item: waiting"));
    form.runstate().backingup = false;
    form.runView().SetLabelText(RunLabel::filelabel, QString(), QString());
    EXPECT_EQ(form.itemlabel->text(), QStringLiteral("Item: waiting"));
    EXPECT_EQ(form.filelabel->text(), QString());
    EXPECT_EQ(form.filelabel->toolTip(), QString());
}

TEST_F(RunViewInTheWindow, DeepDeletionLaysOutTheFileLabelOnlyWhenServed)
{
    QTemporaryDir tree;
    const QString root = tree.path();
    QDir().mkpath(root + QStringLiteral("/src/Docs"));
    QString deep = root + QStringLiteral("/out/Docs");
    for (int level = 0; level < 250; ++level)
        deep += QStringLiteral("/d");
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile keep(root + QStringLiteral("/src/Docs/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    HintChanges hints(form.filelabel);
    engine::truncounters counters;
    log::BackupLog log(tree.filePath(QStringLiteral("BACKUPLOG.TXT")), false);
    engine::FolderEngine folderEngine(counters, form.runView(), log);
    folderEngine.SetMessageInterval(std::chrono::hours(1)); // the window is not served during the run
    form.runstate().backingup = true;
    folderEngine.process(root + QStringLiteral("/src/Docs"), root + QStringLiteral("/out"), 1, true, 2, false,
                         false);
    EXPECT_EQ(counters.foldersdeleted, 250u);
    EXPECT_EQ(hints.count, 0);

    // Served once, the label takes only the newest text: the item's end cleared it after the deletions.
    form.runView().ProcessPendingMessages();
    EXPECT_LE(hints.count, 1);
    EXPECT_EQ(form.filelabel->text(), QString());
    EXPECT_EQ(form.filelabel->toolTip(), QString());
    form.runstate().backingup = false;
}

} // namespace
} // namespace tessel::app
