// Talk files: what a good file gives, and that every broken one is refused with the
// file and the line named, never half read.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "world/TalkFile.h"

namespace drav {
namespace {

// One parse covers several input quirks at once: a leading byte-order mark, a comment line, CRLF
// and bare LF line ends mixed, a value holding a second '=', a trailing space, a key given twice,
// and an answer with an empty text.
TEST(TalkFileTest, ReadsSectionsKeysAndNumbers) {
    const TalkFile f = TalkFile::parse(
        "\xEF\xBB\xBF; a comment\r\n"
        "[Smith]\r\n"
        "Title = Orla the Smith \r\n"
        "Line1=The forge is hot = today.\r\n"
        "AChoice1=Wares\n"
        "Goto1=SHOP3\n"
        "BChoice2=\n"  // an empty answer needs no Goto
        "Random0Line1=Busy.\nRandom1Line1=Busier.\nRandom3Line1=Lost.\n"
        "Line1=Last one wins.\n"
        "[Other]\nTitle=x\n",
        "smith.tlk");
    EXPECT_TRUE(f.found());
    // The trailing space after the title is dropped from the value.
    EXPECT_EQ(f.get("Smith", "Title"), "Orla the Smith");
    // A repeated key is not an error, and the later value replaces the earlier one.
    EXPECT_EQ(f.get("Smith", "Line1"), "Last one wins.");
    // An absent key reads as an empty string, not as an error.
    EXPECT_EQ(f.get("Smith", "Line2"), "");
    EXPECT_EQ(f.get("smith", "Title"), "");  // sections keep their case
    // getInt falls back to the given default when the key is absent.
    EXPECT_EQ(f.getInt("Smith", "Goto7", -1), -1);
    // Random entries are counted from index 0 while the indices run on without a gap. Here 0 and 1
    // exist and 2 is missing, so Random3 is not counted and the result is 2.
    EXPECT_EQ(f.randomCount("Smith"), 2);  // 0 and 1; 3 is not consecutive
    EXPECT_EQ(f.randomCount("Other"), 0);
    // The section exists even though it has no Random keys, so a count of 0 does not mean the
    // section is absent.
    EXPECT_TRUE(f.hasSection("Other"));
}

// Each case pairs a broken text with a fragment of the expected message. The message must also
// start with the file name given to parse.
TEST(TalkFileTest, BrokenFilesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;  // part of the message after "bad.tlk"
    };
    // The value is one byte over kMaxValueBytes, so it is the smallest value that must be refused.
    const std::string big(TalkFile::kMaxValueBytes + 1, 'a');
    const std::string longLine = "[A]\nLine1=" + big + "\n";
    const Case cases[] = {
        {"Title=x\n", ":1: a key before the first [section]"},
        {"[A]\nLine1 Hello\n", ":2: expected key=value"},
        {"[A\n", ":1: a section name needs a closing ']'"},
        {"[]\n", ":1: a section name must have"},
        {"[A]\nLines1=x\n", ":2: "},
        {"[A]\nHello=x\n", ":2: unknown key 'Hello'"},
        {"[A]\nLine-1=x\n", ":2: key 'Line-1' needs a node number"},
        {"[A]\nLine100000=x\n", ":2: key 'Line100000' needs a node number"},
        {"[A]\nGChoice1=x\n", ":2: unknown key 'GChoice1'"},
        {"[A]\nRandom0Line13=x\n", ":2: key 'Random0Line13' must be"},
        {"[A]\nRandom0Line0=x\n", ":2: key 'Random0Line0' must be"},
        {"[A]\nRandomXLine1=x\n", ":2: key 'RandomXLine1' must be"},
        {"[A]\nRandom1000Line1=x\n", ":2: key 'Random1000Line1' must be"},
        {"[A]\nGoto1=SHOP\n", ":2: 'Goto1=SHOP' is not"},
        {"[A]\nGoto1=SHOP65536\n", ":2: 'Goto1=SHOP65536' is not"},
        {"[A]\nGoto1=SHOP-3\n", ":2: "},
        {"[A]\nGoto1=FINISH\n", ":2: "},
        {"[A]\nGoto1=FINISH99999999999\n", ":2: "},
        {"[A]\nGoto1=-7\n", ":2: "},
        {"[A]\nGoto1=100000\n", ":2: "},
        {"[A]\nGoto1=12abc\n", ":2: "},
        {"[A]\nGoto1=\n", ":2: "},
        {"[A]\nIfHostile1=-2\n", ":2: 'IfHostile1' must be a node"},
        {"[A]\nUseOtherConv1=x\n", ":2: 'UseOtherConv1' must be a node"},
        {"[A]\nScript=../../Saved/x.lua\n", ":2: Script must name"},
        {"[A]\nScript=/etc/x.lua\n", ":2: Script must name"},
        {"[A]\nScript=talk.txt\n", ":2: Script must name"},
        {"[A]\n\n\nAChoice4=Go\nGoto5=1\n", ":4: the answer 'AChoice4' has no Goto4"},
        {"[A]\nLine1=\xC3\x28\n", ":2: the line is not valid UTF-8"},
        {"[A]\nLine1=\xED\xA0\x80\n", ":2: the line is not valid UTF-8"},  // a surrogate
        {"[A]\nLine1=\xC0\xAF\n", ":2: the line is not valid UTF-8"},      // overlong '/'
        {"[A]\nLine1=a\0b\n", ": the file holds a zero byte"},
        {longLine.c_str(), ":2: the value of 'Line1' is longer than"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // A const char* stops at the first zero byte, so this case is rebuilt with an explicit
        // length to keep the zero byte and the bytes after it.
        if (std::string(c.expected).find("zero byte") != std::string::npos) text = std::string("[A]\nLine1=a\0b\n", 15);
        try {
            (void)TalkFile::parse(text, "bad.tlk");
            // Reaching this line means parse accepted a text it should have refused.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TalkFileError& e) {
            const std::string msg = e.what();
            // rfind with position 0 returns 0 only when the message starts with the file name.
            EXPECT_EQ(msg.rfind("bad.tlk", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.expected), std::string::npos) << c.text << " gave " << msg;
        }
    }
    // The file is made only of comment characters, so it is refused for its size alone.
    const std::string huge(TalkFile::kMaxFileBytes + 1, ';');
    EXPECT_THROW((void)TalkFile::parse(huge, "big.tlk"), TalkFileError);
}

// Observed mapping of Goto values: FIGHT followed by any suffix gives Fight with -2, and the
// numbers 666 to 674 and -2 give EndWith. 665 and 675 stay plain nodes, and SHOP accepts 65535.
TEST(TalkFileTest, GotoForms) {
    struct Case {
        const char* value;
        TalkGoto::Kind kind;
        std::int32_t number;
    };
    const Case cases[] = {
        {"SHOP12", TalkGoto::Shop, 12},      {"SHOP65535", TalkGoto::Shop, 65535}, {"FIGHT", TalkGoto::Fight, -2},
        {"FIGHTER", TalkGoto::Fight, -2},     {"FIGHT7", TalkGoto::Fight, -2},
        {"FINISH667", TalkGoto::Finish, 667}, {"FINISH-1", TalkGoto::Finish, -1},   {"ARTIFICER", TalkGoto::Artificer, 0},
        {"-2", TalkGoto::EndWith, -2},        {"666", TalkGoto::EndWith, 666},      {"674", TalkGoto::EndWith, 674},
        {"665", TalkGoto::Node, 665},         {"675", TalkGoto::Node, 675},         {"0", TalkGoto::Node, 0},
        {"6000", TalkGoto::Node, 6000},
    };
    for (const Case& c : cases) {
        TalkGoto g;
        // parseTalkGoto reports success through its return value and fills g in place.
        ASSERT_TRUE(parseTalkGoto(c.value, g)) << c.value;
        EXPECT_EQ(g.kind, c.kind) << c.value;
        EXPECT_EQ(g.value, c.number) << c.value;
    }
}

TEST(TalkFileTest, PackPathIsTheLowerCaseNameAndNamesAreChecked) {
    // The name is lower-cased, put under Configs/Talk/ and given the .tlk ending.
    EXPECT_EQ(TalkFile::pathFor("Mayor"), "Configs/Talk/mayor.tlk");
    // Names that are empty, hold a path separator or a space, or already carry an extension are
    // refused.
    for (const char* bad : {"", "../x", "a/b", "a b", "a.tlk"}) EXPECT_THROW((void)TalkFile::pathFor(bad), TalkFileError) << bad;

    PackWriter writer;
    writer.add("Configs/Talk/mayor.tlk", "[Mayor]\nLine1=Welcome.\n");
    writer.add("Configs/Talk/broken.tlk", "[Broken]\nGoto1=nowhere\n");
    const std::string packPath = ::testing::TempDir() + "talkfile_test.dat";
    writer.writeTo(packPath);
    // The pack is read back from the file just written.
    const Datapack pack({packPath});
    const TalkFile mayor = TalkFile::fromPack(pack, "Mayor");
    EXPECT_EQ(mayor.get("Mayor", "Line1"), "Welcome.");
    // A talk file missing from the pack is not an error. It reads as not found but still reports
    // the path it looked for.
    const TalkFile missing = TalkFile::fromPack(pack, "Nobody");
    EXPECT_FALSE(missing.found());
    EXPECT_EQ(missing.fileName(), "Configs/Talk/nobody.tlk");
    try {
        (void)TalkFile::fromPack(pack, "Broken");
        ADD_FAILURE();
    } catch (const TalkFileError& e) {
        // Errors from a pack name the path inside the pack, followed by the line number.
        EXPECT_EQ(std::string(e.what()).rfind("Configs/Talk/broken.tlk:2: ", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace drav
