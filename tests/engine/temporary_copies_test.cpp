#include "platform/file_name_codec.h"
#include "platform/temporary_entries.h"
#include "support/engine_harness.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

// What a killed run left behind under a temporary name goes for good with the next run that writes that
// folder; what a running program is still writing stays, and no mirror ever moves either to the trash.
namespace tessel::test {
namespace {

QString Trash()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
}

TEST(TemporaryCopies, LeftoversGoForGoodAndCopiesInTheMakingStay)
{
    const QString prefix = QLatin1String(platform::kTemporaryCopyPrefix);
    for (const quint8 propagate : {quint8(0), quint8(2)}) {
        SCOPED_TRACE(propagate ? "mirror" : "plain copy");
        std::filesystem::remove_all(platform::EncodeFileName(Trash()).toStdString());
        TreeBuilder tree;
        EngineHarness h;
        tree.file(QStringLiteral("src/Docs/a.txt"), "a")
            .folder(QStringLiteral("src/Docs/Sub"))
            .file(QStringLiteral("out/Docs/") + prefix + QStringLiteral("killed"), "half a copy")
            .file(QStringLiteral("out/Docs/") + prefix + QStringLiteral("folder/inside"), "x")
            .file(QStringLiteral("out/Docs/Sub/") + prefix + QStringLiteral("deeper"), "half")
            .file(QStringLiteral("out/Docs/") + prefix + QStringLiteral("being-written"), "in the making");
        // Another program is still writing this one: it holds its lock.
        const int held = ::open(platform::EncodeFileName(tree.path(QStringLiteral("out/Docs/") + prefix +
                                                                   QStringLiteral("being-written")))
                                    .constData(),
                                O_RDONLY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);

        h.engine.process(tree.path(QStringLiteral("src/Docs")), tree.path(QStringLiteral("out")), 1, true,
                         propagate, false, false);
        ::close(held);

        const Tree out = ReadTree(tree.path(QStringLiteral("out/Docs")));
        EXPECT_EQ(out, (Tree{{QStringLiteral("a.txt"), Node{NodeKind::File, "a", 0}},
                             {QStringLiteral("Sub"), Node{NodeKind::Folder, {}, 0}},
                             {prefix + QStringLiteral("being-written"),
                              Node{NodeKind::File, "in the making", 0}}}));
        EXPECT_EQ(h.counters.filesdeleted + h.counters.foldersdeleted + h.counters.filesfailed, 0u);
        EXPECT_TRUE(ReadTree(Trash()).empty());
    }
}

} // namespace
} // namespace tessel::test
