#include "platform/byte_paths.h"

#include <gtest/gtest.h>

namespace tessel::platform {
namespace {

TEST(BytePaths, FolderToOpenAndLastName)
{
    struct Case
    {
        QByteArray path;
        QByteArray stripped;
        QByteArray parent; // of the stripped path
        QByteArray lastName;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", "/a", "b"},
        {"/a/b//", "/a/b", "/a", "b"},
        {"/b", "/b", "/", "b"},
        {"/", "/", "/", ""},
        {"//", "/", "/", ""},
        {"b", "b", ".", "b"}, // a bare name is in the current folder
        {"a/b/", "a/b", "a", "b"},
        {"/a/\xff\xfe", "/a/\xff\xfe", "/a", "\xff\xfe"}, // names are bytes, not text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray stripped = WithoutTrailingSlashes(c.path);
        EXPECT_EQ(stripped, c.stripped);
        EXPECT_EQ(ParentFolderOf(stripped), c.parent);
        EXPECT_EQ(LastNameOf(stripped), c.lastName);
    }
}

} // namespace
} // namespace tessel::platform
