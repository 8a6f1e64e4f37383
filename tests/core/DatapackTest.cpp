/*
 * Tests Datapack, which opens a list of pack files and serves entries by name or by CRC-32 id. The
 * packs are built with PackWriter in a temporary folder. The tests cover stored and
 * zlib-compressed entries, later packs overriding earlier ones, and whole-pack refusal of damaged
 * or unusable files with one error sentence each. They also cover bounded and checked
 * decompression at read time, reads from a file that shrank after opening, and the global pack
 * behind openPackFileStream.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>

#include "support/TempDir.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"

namespace {

using drav::Datapack;
using drav::PackWriter;
using drav::test::TempDir;

// The output is deterministic for a given seed, so packs built from it are reproducible. Such
// bytes are expected not to shrink under compression.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

// Overwrites four bytes with v in little-endian order, to patch header and record fields in place.
void putU32At(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// Returns the message of a std::runtime_error thrown by f, or "(no exception)" when f returns
// normally. Other exception types propagate and fail the test.
std::string what(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no exception)";
}

TEST(Datapack, RoundTripOfStoredAndCompressedEntries) {
    TempDir dir;
    const std::string text = std::string(4000, 'x') + "end";  // compresses well
    const std::string withNuls("a\0b\0\0c", 6);
    const std::string nulsCompressed = std::string(3000, '\0') + "tail";
    const std::string noise = randomBytes(500, 1);  // does not compress: stored
    PackWriter w;
    w.add("Configs/Big.json", text);
    w.add("Configs/big.json", "lower case", false);
    w.add("Data/nuls.bin", withNuls, false);
    w.add("Data/nulsz.bin", nulsCompressed);
    w.add("Data/noise.bin", noise);
    w.add("Data/empty.txt", "", false);
    const std::string path = dir.file("Dravimoor.dat");
    w.writeTo(path);
    // The compressible entries really were stored compressed.
    EXPECT_LT(std::filesystem::file_size(path), text.size() + nulsCompressed.size());

    Datapack pack({path});
    EXPECT_TRUE(pack.errors().empty());
    EXPECT_EQ(pack.entryCount(), 6u);
    EXPECT_EQ(pack.readText("Configs/Big.json"), text);
    EXPECT_EQ(pack.readText("Configs/big.json"), "lower case");  // case makes a different name
    EXPECT_EQ(pack.readText("Data/nuls.bin"), withNuls);
    EXPECT_EQ(pack.readText("Data/nulsz.bin"), nulsCompressed);
    const auto bytes = pack.readBytes("Data/noise.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), noise);
    // Lookup by id takes the CRC-32 of the name and reaches the same entry.
    EXPECT_EQ(pack.readTextById(drav::crc32("Data/noise.bin")), noise);
    EXPECT_TRUE(pack.contains("Data/empty.txt"));
    EXPECT_EQ(pack.readText("Data/empty.txt"), "");
    // A name that differs only in letter case is absent. Absent names read as empty text or empty
    // bytes instead of throwing.
    EXPECT_FALSE(pack.contains("Configs/BIG.json"));
    EXPECT_EQ(pack.readText("Configs/BIG.json"), "");
    EXPECT_TRUE(pack.readBytes("nothing").empty());
}

TEST(Datapack, LaterPackOverridesEarlierAndMissingOrEmptyPacksAddNothing) {
    TempDir dir;
    PackWriter main, gfx, empty;
    main.add("shared.txt", "from main");
    main.add("only-main.txt", "main");
    gfx.add("shared.txt", "from gfx");
    gfx.add("Images/a.png", std::string(100, 'p'));
    main.writeTo(dir.file("Dravimoor.dat"));
    empty.writeTo(dir.file("DravimoorSFX.dat"));
    gfx.writeTo(dir.file("DravimoorGFX.dat"));

    // standardPackPaths lists three pack names under the folder. The GFX pack comes after the main
    // one, so its shared.txt wins.
    Datapack pack(drav::standardPackPaths(dir.path().string() + "/"));
    EXPECT_EQ(pack.entryCount(), 3u);
    EXPECT_EQ(pack.readText("shared.txt"), "from gfx");
    EXPECT_EQ(pack.readText("only-main.txt"), "main");
    EXPECT_EQ(pack.readText("Images/a.png"), std::string(100, 'p'));

    std::filesystem::remove(dir.file("DravimoorSFX.dat"));
    Datapack withoutSfx(drav::standardPackPaths(dir.path().string() + "/"));
    EXPECT_EQ(withoutSfx.entryCount(), 3u);
    // A missing pack costs one error that names it, and the other packs still load.
    ASSERT_EQ(withoutSfx.errors().size(), 1u);
    EXPECT_NE(withoutSfx.errors()[0].find("DravimoorSFX.dat"), std::string::npos);
}

TEST(Datapack, NoPacksGiveNoEntries) {
    TempDir dir;
    Datapack pack(drav::standardPackPaths(dir.path().string() + "/"));
    EXPECT_EQ(pack.entryCount(), 0u);
    EXPECT_EQ(pack.errors().size(), 3u);
}

TEST(Datapack, SamePackListedTwiceStaysReadable) {
    TempDir dir;
    PackWriter w;
    w.add("a.txt", "alpha");
    w.writeTo(dir.file("p.dat"));
    Datapack pack({dir.file("p.dat"), dir.file("p.dat")});
    EXPECT_EQ(pack.readText("a.txt"), "alpha");
}

TEST(Datapack, WriterIsReproducible) {
    auto build = [] {
        PackWriter w;
        w.add("b.txt", std::string(300, 'b'));
        w.add("a.bin", randomBytes(64, 7));
        return w.build();
    };
    // Building the same entries twice must give byte-identical output.
    EXPECT_EQ(build(), build());
}

// Each damaged pack is refused as a whole, with a message naming it; a good pack
// next to it still loads.
TEST(Datapack, DamagedPacksAreRefused) {
    PackWriter w;
    w.add("one.txt", "first entry", false);
    w.add("two.txt", "second entry", false);
    const std::string good = w.build();
    // Layout: 12-byte header, record 1 at 12 (16 bytes + 7 name bytes), record 2 at 35.
    const std::size_t rec1 = 12;
    struct Case {
        const char* what;
        std::function<std::string()> make;
    };
    // Each case damages one thing. A cut at 8 bytes is shorter than the 12-byte header, a cut at
    // 21 stops inside record 1, and a cut at 31 stops three bytes into its name. A count of 3 asks
    // for one record more than the file holds.
    const Case cases[] = {
        {"truncated header", [&] { return good.substr(0, 8); }},
        {"truncated in a record", [&] { return good.substr(0, rec1 + 9); }},
        {"truncated in a name", [&] { return good.substr(0, rec1 + 16 + 3); }},
        {"entry count larger than the file",
         [&] {
             auto b = good;
             putU32At(b, 8, 0xFFFFFFFFu);
             return b;
         }},
        {"entry count a little too large",
         [&] {
             auto b = good;
             putU32At(b, 8, 3);
             return b;
         }},
        {"name length larger than the file",
         [&] {
             auto b = good;
             putU32At(b, rec1, 0xFFFFFFF0u);
             return b;
         }},
        {"offset past the end",
         [&] {
             auto b = good;
             putU32At(b, rec1 + 8, 1000);
             return b;
         }},
        {"size past the end",
         [&] {
             auto b = good;
             // Any nonzero offset plus a size this close to the 32-bit maximum cannot fit in 32
             // bits.
             putU32At(b, rec1 + 4, 0xFFFFFFFFu);
             return b;
         }},
        {"data area cut short", [&] { return good.substr(0, good.size() - 1); }},
    };
    TempDir dir;
    PackWriter other;
    other.add("other.txt", "still here");
    other.writeTo(dir.file("Dravimoor.dat"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file name is rewritten for every case, and the damaged pack is listed after the
        // good one.
        const std::string bad = dir.write("DravimoorGFX.dat", c.make());
        Datapack pack({dir.file("Dravimoor.dat"), bad});
        // Only other.txt counts. Entries of the damaged pack are dropped even when intact, such as
        // one.txt when the damage comes later in the file.
        EXPECT_EQ(pack.entryCount(), 1u);
        EXPECT_FALSE(pack.contains("one.txt"));
        EXPECT_EQ(pack.readText("other.txt"), "still here");
        ASSERT_EQ(pack.errors().size(), 1u);
        EXPECT_NE(pack.errors()[0].find(bad), std::string::npos) << pack.errors()[0];
    }
}

TEST(Datapack, DamagedCompressedEntriesThrowZlibErrors) {
    TempDir dir;
    const std::string text(5000, 'z');
    const std::string z = drav::zlibCompress(text);
    PackWriter w;
    // addRaw stores the bytes as given while marking them compressed, so each kind of damage
    // reaches the inflater only when the entry is read.
    w.addRaw("truncated", z.substr(0, z.size() / 2), true);
    w.addRaw("garbage", "this is not a zlib stream", true);
    w.addRaw("empty", "", true);
    w.add("fine.txt", text);
    w.writeTo(dir.file("p.dat"));
    Datapack pack({dir.file("p.dat")});
    // The message carries the zlib result code in parentheses, followed by zlib's own text, which
    // is empty for a cut-short or empty stream.
    EXPECT_EQ(what([&] { pack.readText("truncated"); }), "Exception during zlib decompression: (-5) ");
    EXPECT_EQ(what([&] { pack.readBytes("empty"); }), "Exception during zlib decompression: (-5) ");
    EXPECT_EQ(what([&] { pack.readText("garbage"); }), "Exception during zlib decompression: (-3) incorrect header check");
    EXPECT_EQ(pack.readText("fine.txt"), text);
}

// A small stream that inflates past the bound (a "zip bomb") is refused, whichever way
// it is read; an entry exactly at the bound still reads.
TEST(Datapack, AnEntryInflatingPastTheBoundIsRefused) {
    TempDir dir;
    PackWriter w;
    w.add("bomb", std::string(100000, 'z'));
    w.add("exact", std::string(40000, 'y'));
    w.writeTo(dir.file("p.dat"));
    Datapack pack({dir.file("p.dat")});
    // The limit is a public field and applies to reads made after it is set. An entry of exactly
    // 40000 bytes still reads, so the bound is inclusive.
    pack.maxInflatedSize = 40000;
    const std::string refused = "Exception during zlib decompression: entry inflates past the size limit";
    EXPECT_EQ(what([&] { pack.readText("bomb"); }), refused);
    EXPECT_EQ(what([&] { pack.readBytes("bomb"); }), refused);
    EXPECT_EQ(pack.readText("exact").size(), 40000u);
}

// A pack that shrinks after it was opened must not hand out zero-filled data.
TEST(Datapack, ShortReadIsAnError) {
    TempDir dir;
    PackWriter w;
    // Random bytes keep the entry stored at about 2000 bytes, so truncating the file to 500 cuts
    // into its data.
    w.add("noise", randomBytes(2000, 3));
    w.writeTo(dir.file("p.dat"));
    Datapack pack({dir.file("p.dat")});
    std::filesystem::resize_file(dir.file("p.dat"), 500);
    const std::string message = what([&] { pack.readText("noise"); });
    // The message must name the pack path. "(no exception)" does not contain it, so a silent read
    // fails here.
    EXPECT_NE(message.find(dir.file("p.dat")), std::string::npos) << message;
}

TEST(Datapack, PackFileStreamReadsTheGamePack) {
    TempDir dir;
    PackWriter w;
    w.add("Levels/1.al3", std::string("\x01\x00\x02", 3), false);
    w.writeTo(dir.file("p.dat"));
    // setGamePack installs the pack that openPackFileStream reads from. It is cleared at the end
    // so that later tests do not see it.
    drav::setGamePack(std::make_shared<Datapack>(std::vector<std::string>{dir.file("p.dat")}));
    auto in = drav::openPackFileStream("Levels/1.al3");
    std::string got(std::istreambuf_iterator<char>(*in), {});
    EXPECT_EQ(got, std::string("\x01\x00\x02", 3));
    auto none = drav::openPackFileStream("Levels/2.al3");
    // A missing name gives a stream already at end of file, not a null pointer.
    EXPECT_EQ(none->peek(), std::char_traits<char>::eof());
    drav::setGamePack(nullptr);
}

}  // namespace

namespace {

TEST(Datapack, EachProblemIsOneSentenceNamingThePack) {
    TempDir dir;
    // A folder, a named pipe and a symlink to a device each take a .dat name, so only the file
    // type sets them apart from a pack.
    std::filesystem::create_directories(dir.path() / "Folder.dat");
    ASSERT_EQ(::mkfifo(dir.file("Pipe.dat").c_str(), 0600), 0);
    // Held open for writing here, so that a pack that waited on the pipe would find
    // a writer and read nothing instead of hanging the test.
    const int writer = ::open(dir.file("Pipe.dat").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    std::filesystem::create_symlink("/dev/zero", dir.file("Zero.dat"));
    PackWriter w;
    w.add("one.txt", "one");
    w.writeTo(dir.file("Whole.dat"));
    std::string cut = TempDir::read(dir.file("Whole.dat"));
    const std::string damaged = dir.write("Damaged.dat", cut.substr(0, 8));
    const struct {
        std::string path, says;
    } cases[] = {
        {dir.file("Gone.dat"), " is missing."},
        {dir.file("Folder.dat"), " cannot be opened: it is a folder, not a file."},
        {dir.file("Pipe.dat"), " cannot be opened: it is a named pipe, not a file."},
        {dir.file("Zero.dat"), " cannot be opened: it is a device, not a file."},
        {damaged, " is damaged: its header is cut short."},
    };
    for (const auto& c : cases) {
        // Each unusable path is listed before Whole.dat, which must still load. Each must produce
        // exactly one error of the form "Data pack <path><reason>".
        Datapack pack({c.path, dir.file("Whole.dat")});
        ASSERT_EQ(pack.errors().size(), 1u) << c.path;
        EXPECT_EQ(pack.errors()[0], "Data pack " + c.path + c.says);
        EXPECT_EQ(pack.readText("one.txt"), "one");
    }
    ::close(writer);
}

}  // namespace
