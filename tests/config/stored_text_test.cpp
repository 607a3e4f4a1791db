#include "config/item_value_string.h"
#include "config/stored_text.h"

#include <gtest/gtest.h>

namespace tessel {
namespace {

titemrecord Item(const QString &title, const QString &source, const QString &dest)
{
    titemrecord item;
    item.title = title;
    item.source = source;
    item.dest = dest;
    item.itemenabled = true;
    item.recurse = true;
    return item;
}

TEST(StoredText, TextsThatWouldNotReadBackAreNamedWithTheCulprit)
{
    struct Case
    {
        const char *title;
        const char *source;
        const char *dest;
        std::optional<UnkeptText> unkept;
    };
    const Case cases[] = {
        {"Docs", "/data/docs", "/backup", std::nullopt},
        // Reading drops leading blanks and colons and trailing blanks: not worth a refusal.
        {"  :Docs ", "/data/docs", "/backup", std::nullopt},
        {"Docs; old", "/data/docs", "/backup", UnkeptText{ItemText::Title, ";"}},
        {"Docs", "/data/a;b", "/backup", UnkeptText{ItemText::Source, ";"}},
        {"Docs", "/data", "/backup;", UnkeptText{ItemText::Dest, ";"}},
        // A later key inside an earlier text takes that field's place.
        {"Copy Dest: home", "/data", "/backup", UnkeptText{ItemText::Title, "Dest:"}},
        {"Docs", "/data/Enabled:0", "/backup", UnkeptText{ItemText::Source, "Enabled:"}},
        {"NewSource: x", "/data", "/backup", UnkeptText{ItemText::Title, "Source:"}},
        // An earlier key inside a later text, or a key that gives the same value, changes nothing.
        {"Docs", "/data", "/backup/Title: x", std::nullopt},
        {"Docs", "/data/Recurse: 1", "/backup", std::nullopt},
        // Keys are matched in their exact case.
        {"Copy dest: home", "/data", "/backup", std::nullopt},
    };
    for (const Case &c : cases) {
        const titemrecord item =
            Item(QString::fromUtf8(c.title), QString::fromUtf8(c.source), QString::fromUtf8(c.dest));
        EXPECT_EQ(FirstUnkeptText(item), c.unkept) << c.title << " | " << c.source << " | " << c.dest;
        // What passes really reads back, apart from the blanks and colons reading drops.
        if (!c.unkept) {
            const titemrecord read = ItemRecordFromString(itemdatastring(item));
            EXPECT_EQ(read.itemenabled, item.itemenabled);
            EXPECT_EQ(read.recurse, item.recurse);
            EXPECT_EQ(read.source, item.source);
            EXPECT_EQ(read.dest, item.dest);
        }
    }
}

TEST(StoredText, MessagesNameTheFieldAndWhatToDo)
{
    EXPECT_EQ(UnkeptTextMessage({ItemText::Source, ";"}, QStringLiteral("source")),
              u"A \";\" in the source cannot be kept in the settings file: the text would be cut off there "
              "when the program starts again.\r\rPlease remove it.");
    EXPECT_EQ(
        UnkeptTextMessage({ItemText::Title, "Dest:"}, QStringLiteral("item name")),
        u"\"Dest:\" in the item name cannot be kept in the settings file: it would be read as the start "
        "of another setting when the program starts again.\r\rPlease change it.");
}

} // namespace
} // namespace tessel
