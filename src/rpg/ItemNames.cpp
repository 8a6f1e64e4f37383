#include "rpg/ItemNames.h"

#include <climits>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

#include "core/Crc32.h"
#include "spells/SpellDatabase.h"

namespace drav {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool holdsSpell(std::int32_t type) {
    return type == kItemTypePotion || type == kItemTypeScroll || type == kItemTypeBook || type == kItemTypeWand;
}

// The leading integer of a text as the C library's atoi reads it (blanks, an optional
// sign, digits), clamped to the given range instead of overflowing.
long long leadingInteger(const std::string& text, std::size_t from, long long lo, long long hi) {
    std::size_t i = from;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > hi - lo) value = hi - lo;  // far enough out to clamp either way
    }
    if (negative) value = -value;
    return value < lo ? lo : (value > hi ? hi : value);
}

// The bonus written in a text: the first sign directly followed by a digit, read with
// its digits. Parsed by hand: names from the data never become a pattern.
std::int16_t bonusFromText(const std::string& t) {
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if ((t[i] == '+' || t[i] == '-') && t[i + 1] >= '0' && t[i + 1] <= '9')
            return static_cast<std::int16_t>(leadingInteger(t, i, SHRT_MIN, SHRT_MAX));
    }
    return 0;
}

}  // namespace

std::string lowerText(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const char* internItemText(const std::string& text) {
    static std::mutex lock;
    static auto* pool = new std::unordered_set<std::string>();  // never freed: items point here
    if (text.empty()) return "";
    std::lock_guard<std::mutex> guard(lock);
    return pool->insert(text).first->c_str();
}

int countFromText(const std::string& text) {
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return 0;
    return static_cast<int>(leadingInteger(text.substr(0, space), 0, INT_MIN, INT_MAX));
}

// The longest phrase that ends the text wins (the first in table order among equals):
// "of finger of death" must not be read as "of death" because Death comes first.
std::uint32_t spellFromText(const std::vector<ItemSpell>& spells, const std::string& lowerTextValue) {
    std::uint32_t found = 0;
    std::size_t foundLength = 0;
    for (const auto& spell : spells) {
        if (spell.ofName.size() <= foundLength) continue;
        if (endsWith(lowerTextValue, lowerText(spell.ofName))) {
            found = spell.id;
            foundLength = spell.ofName.size();
        }
    }
    return found;
}

std::uint32_t spellFromText(const std::string& lowerTextValue) {
    static const std::vector<ItemSpell> spells = itemSpellsFromTable(SpellDatabase::instance());
    return spellFromText(spells, lowerTextValue);
}

ItemDescriptor ItemDatabase::itemFromText(const Item& item) const {
    std::string visible;
    if (item.isContainer()) {
        const auto& services = itemServices();
        const std::string* name = services.containerName ? services.containerName(item.tag) : nullptr;
        if (name) visible = *name;
    } else {
        visible = item.unidentifiedName;
    }
    return parseTexts(item.identifiedName, visible, item.identified, item.tag);
}

ItemDescriptor ItemDatabase::parseTexts(const std::string& fullText, const std::string& visibleText, bool identified,
                                        std::int16_t tag) const {
    // An identified item is read from its full text alone.
    ParseKey key{identified ? fullText : visibleText, fullText, tag, identified};
    {
        std::lock_guard<std::mutex> guard(parseLock_);
        auto it = parseCache_.find(key);
        if (it != parseCache_.end()) return it->second;
    }

    ItemDescriptor d;
    const std::string t = lowerText(fullText);

    // The base item: the longest name standing at the end of the text or before " of ".
    const BaseItem* base = nullptr;
    std::size_t s = 0;
    for (const auto& record : bases_) {
        const std::string& name = record.lowerName;
        if (name.empty()) continue;
        std::size_t start = std::string::npos;
        if (endsWith(t, name)) {
            start = t.size() - name.size();
        } else {
            const std::size_t p = t.find(name + " of ");
            if (p != std::string::npos) start = p;
        }
        if (start == std::string::npos) continue;
        if (!base || record.Name.size() > base->Name.size()) {
            base = &record;
            s = start;
        }
    }
    if (!base) throw std::runtime_error("Could not detect base item type.");
    const std::size_t e = s + base->lowerName.size();
    d.baseId = crc32OfString(base->Name);

    if (!identified) {
        const std::string u = lowerText(base->UnidentifiedName.empty() ? base->Name : base->UnidentifiedName);
        const std::size_t p = lowerText(visibleText).find(u);
        if (p == std::string::npos) throw std::runtime_error("Failed to convert " + fullText + "," + visibleText);
        // The words before the base name, without the separating blank; a visible text
        // that starts with the base name is taken whole.
        const std::string adjective = p == 0 ? visibleText : visibleText.substr(0, p - 1);
        const std::uint32_t id = crc32OfString(adjective);
        if (!hasAdjective(id)) throw std::runtime_error("Unrecognized adjective: " + adjective);
        d.appearance = id;
    }

    if (base->countable()) d.count = countFromText(fullText);
    d.type = base->ItemType;
    d.bonus = bonusFromText(t);

    for (const auto& race : races_) {
        if (race.lowerName.empty()) continue;
        const std::size_t p = t.find(race.lowerName + " ");
        if (p != std::string::npos && p < s) d.race = crc32OfString(race.Name);
    }
    for (const auto& material : materials_) {
        if (material.lowerName.empty()) continue;
        const std::size_t p = t.find(material.lowerName + " ");
        if (p != std::string::npos && (p < s || p >= e)) d.material = crc32OfString(material.Name);
    }
    if (!base->DisableAllPostAttributes) {
        for (const auto& post : postAttributes_) {
            if (post.lowerName.empty()) continue;
            if (endsWith(t, " " + post.lowerName)) d.postAttribute = crc32OfString(post.Name);
        }
    }
    if (!base->DisableAllPreAttributes) {
        for (const auto& pre : preAttributes_) {
            if (pre.lowerName.empty()) continue;
            const std::size_t p = t.find(pre.lowerName + " ");
            if (p != std::string::npos && p < s) d.preAttribute = crc32OfString(pre.Name);
        }
    }
    d.cursed = t.find("cursed") != std::string::npos ? 1 : 0;

    if (holdsSpell(d.type)) {
        d.content = spellFromText(spells_, t);
        if (d.content != 0 && d.postAttribute != 0) {
            // Words that belong to the spell's phrase are the spell, not a post-attribute:
            // the phrase itself ("of light") or its end ("of flames" in "of sea of flames").
            const ItemSpell* spell = spellById(d.content);
            const ItemPostAttribute* post = postAttributeById(d.postAttribute);
            if (spell && post &&
                (d.postAttribute == crc32OfString(lowerText(spell->ofName)) ||
                 endsWith(" " + lowerText(spell->ofName), " " + post->lowerName)))
                d.postAttribute = 0;
        }
    }

    std::lock_guard<std::mutex> guard(parseLock_);
    parseCache_.emplace(std::move(key), d);
    return d;
}

const char* ItemDatabase::itemName(const ItemDescriptor& d, bool identified) const {
    const auto key = std::make_pair(d, identified);
    {
        std::lock_guard<std::mutex> guard(nameLock_);
        auto it = nameCache_.find(key);
        if (it != nameCache_.end()) return it->second;
    }

    std::string out;
    const BaseItem* base = nullptr;
    if (d.baseId != ItemDescriptor::kNoBase && d.baseId != kGenericPlaceholderBase) {
        base = baseById(d.baseId);
        // An id the table does not hold (an old save, say) is shown as the first record.
        if (!base && !bases_.empty()) base = &bases_.front();
    }

    if (base && !identified) {
        auto adjective = adjectives_.find(d.appearance);
        if (adjective != adjectives_.end()) out = adjective->second;
        out += ' ';
        out += lowerText(base->UnidentifiedName.empty() ? base->Name : base->UnidentifiedName);
    } else if (base) {
        bool started = false;
        auto word = [&](const std::string& name) { return started ? lowerText(name) : name; };
        if (base->countable()) {
            out += std::to_string(d.count) + " ";
            started = true;
        }
        if (d.bonus < 0) out += std::to_string(d.bonus) + " ";
        if (d.bonus > 0) out += "+" + std::to_string(d.bonus) + " ";
        if (d.cursed) {
            out += started ? "cursed " : "Cursed ";
            started = true;
        }
        if (d.preAttribute != 0) {
            if (const auto* pre = preAttributeById(d.preAttribute)) {
                out += word(pre->Name) + " ";
                started = true;
            }
        }
        if (d.race != 0) {
            if (const auto* race = raceById(d.race)) {
                out += word(race->Name) + " ";
                started = true;
            }
        }
        if (d.material != 0) {
            if (const auto* material = materialById(d.material)) {
                out += word(material->Name) + " ";
                started = true;
            }
        }
        out += word(base->Name);
        if (holdsSpell(d.type) && !base->Unique) {
            if (d.content == 0) {
                if (d.type != kItemTypeWand && d.postAttribute == 0) out = "Empty " + lowerText(out);
            } else if (const ItemSpell* spell = spellById(d.content)) {
                out += " " + lowerText(spell->ofName);
            }
        }
        if (d.postAttribute != 0) {
            if (const auto* post = postAttributeById(d.postAttribute)) out += " " + word(post->Name);
        }
    }

    const char* text = internItemText(out);
    std::lock_guard<std::mutex> guard(nameLock_);
    nameCache_.emplace(key, text);
    return text;
}

}  // namespace drav
