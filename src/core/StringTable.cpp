/*
 * Parses the display-text JSON into an arena keyed by the CRC-32 of each Id and a language number.
 * Lookups try the current language, then English. Both constructors call load, which checks each
 * element before storing any of it. getStringTable creates one process-wide table on first use
 * under a mutex and publishes it through an atomic pointer that readers check first without
 * locking. setStringTable swaps the table, and a static owner clears the pointer at exit.
 */
#include "core/StringTable.h"

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/CoreIds.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"

namespace drav {

namespace {

// get returns this when neither the current language nor English has the id; these are exactly the
// ids for which has is false.
constexpr const char* kMissingText = "ERR";

[[noreturn]] void fail(const std::string& source, const std::string& why) {
    throw std::runtime_error(source + ": " + why);
}

std::string readTableFile() {
    auto pack = gamePack();
    // The game's pack must be open before the table is first read.
    if (!pack) fail(StringTable::kFileName, "no data packs are open to read it from");
    if (!pack->contains(StringTable::kFileName)) fail(StringTable::kFileName, "missing from the data packs");
    return pack->readText(StringTable::kFileName);
}

}  // namespace

StringTable::StringTable() : texts(std::make_unique<StringArena>()) { load(readTableFile(), kFileName); }

StringTable::StringTable(std::string_view jsonText, const std::string& sourceName)
    : texts(std::make_unique<StringArena>()) {
    load(jsonText, sourceName);
}

std::optional<std::int32_t> StringTable::languageNumber(std::string_view code) {
    if (code == "en") return kEnglish;
    if (code == "jp") return kJapanese;
    return std::nullopt;
}

void StringTable::load(std::string_view jsonText, const std::string& sourceName) {
    nlohmann::json root;
    try {
        root = drav::parseJson(jsonText);
    } catch (const nlohmann::json::exception& e) {
        fail(sourceName, std::string("invalid JSON: ") + e.what());
    }
    if (!root.is_array()) fail(sourceName, "the texts must be a JSON array");
    std::size_t index = 0;
    for (const auto& element : root) {
        // Elements are numbered from 0 in error messages, so the third element is reported as
        // element 2.
        const std::string where = "element " + std::to_string(index++);
        if (!element.is_object()) fail(sourceName, where + " is not an object");
        auto id = element.find("Id");
        if (id == element.end() || !id->is_string()) fail(sourceName, where + " has no \"Id\" string");
        const std::uint32_t textId = crc32OfString(id->get<std::string>());
        auto text = element.find("Text");
        if (text == element.end() || text->is_null()) continue;  // an entry without texts adds nothing
        if (!text->is_object()) fail(sourceName, where + " (\"" + id->get<std::string>() + "\"): \"Text\" is not an object");
        // Checked before anything of the element is stored, so a bad element adds nothing.
        for (auto it = text->begin(); it != text->end(); ++it) {
            if (!languageNumber(it.key())) {
                fail(sourceName, where + " (\"" + id->get<std::string>() + "\"): unknown language code \"" + it.key() +
                                     "\" (only \"en\" and \"jp\" are allowed)");
            }
            if (!it->is_string()) {
                fail(sourceName, where + " (\"" + id->get<std::string>() + "\"): the \"" + it.key() + "\" text is not a string");
            }
        }
        for (auto it = text->begin(); it != text->end(); ++it) {
            // Both loops walk the same object, so the first loop guarantees languageNumber has a
            // value here. A repeated Id in a later element points the key at the later text, and
            // the earlier copy stays in the arena.
            texts->add({textId, *languageNumber(it.key())}, it->get_ref<const std::string&>());
        }
    }
}

const char* StringTable::get(std::uint32_t id) const {
    // For an id with Japanese current, a Japanese text wins; without one, the English text is
    // returned; without either, ERR.
    if (const char* t = texts->find({id, language_})) return t;
    if (const char* t = texts->find({id, kEnglish})) return t;
    return kMissingText;
}

bool StringTable::has(std::uint32_t id) const {
    return texts->contains({id, language_}) || texts->contains({id, kEnglish});
}

const char* StringTable::translate(const char* source) const {
    if (!source) return "";
    // The key is the CRC-32 of the source text itself, so the source text is also its own key
    // name.
    const char* t = texts->find({crc32(source), language_});
    return t ? t : source;
}

std::string StringTable::translate(const std::string& source) const {
    const char* t = texts->find({crc32OfString(source), language_});
    return t ? std::string(t) : source;
}

namespace {

// The fast path reads this without the mutex. It is written only under the mutex or by the slot
// destructor.
constinit std::atomic<StringTable*> installedTable{nullptr};

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

// The owner of the installed table; at exit it deletes the table and withdraws the
// fast-path pointer with it.
struct TableSlot {
    std::unique_ptr<StringTable> table;
    ~TableSlot() { installedTable.store(nullptr, std::memory_order_release); }
};

std::unique_ptr<StringTable>& ownedTable() {
    // A function-local static: the slot is built on first use and destroyed at exit, after which
    // hasStringTable reports false.
    static TableSlot slot;
    return slot.table;
}

}  // namespace

StringTable& getStringTable() {
    // Fast path: once a table is published, no lock is taken.
    if (StringTable* t = installedTable.load(std::memory_order_acquire)) return *t;
    std::lock_guard<std::mutex> lock(tableMutex());
    auto& owned = ownedTable();
    // Checked again under the lock, so two callers that both missed the fast path build only one
    // table. If the constructor throws, owned stays empty and nothing is published.
    if (!owned) {
        owned = std::make_unique<StringTable>();
        installedTable.store(owned.get(), std::memory_order_release);
    }
    return *owned;
}

void setStringTable(std::unique_ptr<StringTable> table) {
    // Declared outside the locked block, so the old table is destroyed only after the mutex is
    // released.
    std::unique_ptr<StringTable> previous;
    {
        std::lock_guard<std::mutex> lock(tableMutex());
        previous = std::move(ownedTable());
        ownedTable() = std::move(table);
        // A null table may be installed; the next getStringTable call then reads the file again.
        installedTable.store(ownedTable().get(), std::memory_order_release);
    }
}

bool hasStringTable() { return installedTable.load(std::memory_order_acquire) != nullptr; }

// Goes through getStringTable, so it reads the table file first when none is installed and can
// throw as that does.
const char* fixedStringTableText() { return getStringTable().get(kPoisonCloudChokeText); }

}  // namespace drav
