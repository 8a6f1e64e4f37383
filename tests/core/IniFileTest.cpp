/*
 * Tests the INI reader and writer: how raw text is parsed into sections, how lookups trim names
 * and fall back to defaults, and how saving sorts and cleans its output. It also covers when an
 * object writes its file back on leaving scope, and that files opened from a pack stay read-only
 * even when changed. A failed save must report the path and keep the object modified. Each test
 * builds its files in a TempDir.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"
#include "core/Datapack.h"
#include "core/IniFile.h"
#include "core/PackWriter.h"

namespace {

using drav::IniFile;
using drav::test::TempDir;
using Sections = IniFile::Sections;

// From these cases: a value keeps everything after the first "=", and a line without "=" uses its
// text as both key and value. A blank key drops the line, and a repeated header merges into the
// earlier section, where later keys overwrite earlier ones.
TEST(IniFile, Parse) {
    struct Case {
        const char* text;
        Sections want;
    };
    const Case cases[] = {
        {"", {}},
        {"; comment\nkey=value\n", {{"", {{"key", "value"}}}}},
        // Only a ";" in the first column makes a comment.
        {"  ;x=1\n", {{"", {{";x", "1"}}}}},
        {"a = b = c\n", {{"", {{"a", "b = c"}}}}},
        {"flag\n", {{"", {{"flag", "flag"}}}}},
        {"=5\n", {}},
        {"   = 5\n", {}},
        {"key=\n", {{"", {{"key", ""}}}}},
        {"[Games]\r\n1 = Heroes\r\n\r\n\t2=Others  \r\n", {{"Games", {{"1", "Heroes"}, {"2", "Others"}}}}},
        {"[ spaced ]\nk=v\n", {{" spaced ", {{"k", "v"}}}}},
        {"[]\nk=v\n", {{"", {{"k", "v"}}}}},
        {"[\nk=v\n", {{"", {{"[", "["}, {"k", "v"}}}}},
        {"[A]\nk=1\n[B]\nx=y\n[A]\nk=2\nj=3", {{"A", {{"k", "2"}, {"j", "3"}}}, {"B", {{"x", "y"}}}}},
        {"top=1\n[S]\nin=2\n", {{"", {{"top", "1"}}}, {"S", {{"in", "2"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // SCOPED_TRACE labels a failure with the input text, since all cases share one EXPECT.
        EXPECT_EQ(IniFile::fromText(c.text).allSections(), c.want);
    }
}

TEST(IniFile, Lookups) {
    const IniFile f = IniFile::fromText("[Games]\n1=Heroes\nn=12abc\nneg=-3\nword=abc\nbig=99999999999\n[ spaced ]\nk=v\n");
    EXPECT_EQ(f.get("Games", "1", "none"), "Heroes");
    EXPECT_EQ(f.get("  Games ", " 1\t", "none"), "Heroes");  // lookups trim
    EXPECT_EQ(f.get("Games", "2", "none"), "none");
    EXPECT_EQ(f.get("Other", "1", "none"), "none");
    // Lookup names are trimmed, but the parsed header kept its spaces, so " spaced " becomes
    // "spaced" and matches nothing.
    EXPECT_EQ(f.get(" spaced ", "k", "none"), "none");  // the trimmed name is not the section's
    // getInt reads leading digits, so "12abc" gives 12; a non-number or a value too large for the
    // type, like 99999999999, gives the default.
    EXPECT_EQ(f.getInt("Games", "n", 0), 12);
    EXPECT_EQ(f.getInt("Games", "neg", 0), -3);
    EXPECT_EQ(f.getInt("Games", "word", 7), 7);
    EXPECT_EQ(f.getInt("Games", "big", 7), 7);
    EXPECT_EQ(f.getInt("Games", "absent", 7), 7);
}

TEST(IniFile, SaveWritesByteOrderAndReadsBack) {
    TempDir dir;
    const std::string file = dir.file("sgames.cfg");
    {
        // A missing file is not an error; the object starts empty and save later creates the file.
        IniFile f(file);  // missing file: empty
        EXPECT_TRUE(f.allSections().empty());
        f.setString("Games", "2", "Second");
        f.setString("Games", "10", "Tenth");
        f.setInt("Numbers", "n", -42);
        // Removing from an absent section still creates that section, which save writes as a bare
        // "[Empty]" header.
        f.removeKey("Empty", "nothing");
        f.setString(" Games ", " 3 ", "Third");  // set like it is looked up
        // The newlines inside this value become spaces on save, so they cannot open a new section
        // when the file is read back.
        f.setString("Games", "evil", "name\n[Injected]\nx=1");
        EXPECT_TRUE(f.isModified());
        ASSERT_TRUE(f.save(file));
        EXPECT_FALSE(f.isModified());
    }
    // Sections and keys are written in byte order, so "10" comes before "2", and each section ends
    // with a blank line.
    EXPECT_EQ(TempDir::read(file),
              "[Empty]\n\n"
              "[Games]\n10=Tenth\n2=Second\n3=Third\nevil=name [Injected] x=1\n\n"
              "[Numbers]\nn=-42\n\n");
    IniFile back(file);
    EXPECT_EQ(back.get("Games", "3", ""), "Third");
    EXPECT_EQ(back.getInt("Numbers", "n", 0), -42);
    // Only Games and Numbers come back, because the bare [Empty] header has no keys.
    EXPECT_EQ(back.allSections().size(), 2u);  // a header without keys makes no section
    EXPECT_FALSE(back.isModified());
}

TEST(IniFile, ChangedFileIsWrittenBackOnlyWhenItMayBe) {
    TempDir dir;
    const std::string file = dir.write("sgames.cfg", "; old comment\n[Games]\n1=A\n");
    {
        IniFile unchanged(file);
    }
    // An unchanged object leaves the file untouched, so its comment survives.
    EXPECT_EQ(TempDir::read(file), "; old comment\n[Games]\n1=A\n");
    {
        IniFile f(file);
        f.setString("Games", "2", "B");
    }
    // A changed object rewrites the file when it leaves scope, dropping the comment.
    EXPECT_EQ(TempDir::read(file), "[Games]\n1=A\n2=B\n\n");

    // A file from a pack is never written, not even by an explicit save.
    drav::PackWriter w;
    w.add("Configs/Talk/Bob.tlk", "[Start]\ntext=Hello\n");
    w.writeTo(dir.file("p.dat"));
    const drav::Datapack pack({dir.file("p.dat")});
    {
        IniFile talk = IniFile::IniFileFromPack(pack, "Configs/Talk/Bob.tlk");
        EXPECT_TRUE(talk.isReadOnly());
        EXPECT_EQ(talk.get("Start", "text", ""), "Hello");
        talk.setString("Start", "text", "Changed");
        EXPECT_FALSE(talk.save(dir.file("talk.out")));
        // A name not in the pack gives an empty object rather than an error.
        EXPECT_TRUE(IniFile::IniFileFromPack(pack, "Configs/Talk/None.tlk").allSections().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("talk.out")));
    EXPECT_EQ(pack.readText("Configs/Talk/Bob.tlk"), "[Start]\ntext=Hello\n");
    std::filesystem::remove(dir.file("p.dat"));
    std::filesystem::remove(file);
    // The folder must be empty here, which also proves that no stray file was created.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(IniFile, FailedSaveIsReported) {
    TempDir dir;
    IniFile f(dir.file("sgames.cfg"));
    f.setString("Games", "1", "A");
    std::string error;
    EXPECT_FALSE(f.save(dir.file("no/such/folder.cfg"), &error));
    EXPECT_NE(error.find("no/such/folder.cfg"), std::string::npos) << error;
    // The failed save leaves the object modified, so the next save to a valid path still writes
    // the change.
    EXPECT_TRUE(f.isModified());
    EXPECT_TRUE(f.save(dir.file("sgames.cfg")));
}

}  // namespace
