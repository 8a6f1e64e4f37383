#include "spells/SpellCasting.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "world/World.h"

namespace drav {

SpellCastingServices& spellCastingServices() {
    static SpellCastingServices services;
    return services;
}

void performSpell(Character* caster, std::uint32_t spellId, int level, bool onSelf, bool partyCast) {
    if (!caster) return;
    if (const auto& perform = spellCastingServices().perform) {
        perform(caster, spellId, level, onSelf, partyCast);
        return;
    }
    const SpellDatabase& table = SpellDatabase::instance();
    if (!onSelf || !table.contains(spellId)) return;
    const Spell& spell = table.find(spellId);
    if (spell.apply) spell.apply(*caster, caster, level);
}

void learnSpell(Character* learner, Item* book) {
    if (!learner || !book || book->empty()) return;
    const SpellDatabase& table = SpellDatabase::instance();
    std::vector<std::uint32_t> ids;
    const BaseItem* base = ItemDatabase::instance().baseOf(*book);
    if (base && !base->Spells.empty())
        ids.assign(base->Spells.begin(), base->Spells.end());
    else
        ids.push_back(book->descriptor.content);
    if (!table.contains(ids.front())) return;

    std::int32_t hardest = 0;
    std::int32_t school = kSchoolMagic;
    bool knowsAll = true;
    for (std::uint32_t id : ids) {
        // An id the table lacks counts as its first record, as every lookup does.
        const Spell& spell = table.find(id);
        hardest = std::max(hardest, spell.hardness);
        school = spell.school;
        if (!learner->knownSpells.count(id)) knowsAll = false;
    }
    MessageLog& log = MessageLog::instance();
    const StringTable& texts = getStringTable();
    if (knowsAll) {
        const std::uint32_t textId = ids.size() == 1 ? spellid::kBookAlreadyKnownText : spellid::kBookAllKnownText;
        log.add(formatString(texts.get(textId), learner->name), false, false);
        return;
    }
    getWorld().turnsToPass += 100;
    const std::int32_t skill = learner->skillValue(school == kSchoolPrayer ? kSkillPrayer : kSkillMagic);
    const std::int32_t chance = std::min(skill - hardest - 20, 100);
    if (std::rand() % 100 < chance) {
        for (std::uint32_t id : ids) {
            learner->knownSpells.insert(id);
            log.add(replacePlaceholders(texts.get(spellid::kSpellLearntText),
                                        {{"%learner", learner->name}, {"%spellname", table.find(id).name}}),
                    false, false);
        }
        book->clear();
        learner->updateEncumbrance();
        return;
    }
    log.add(formatString(texts.get(spellid::kSpellNotLearntText), learner->name), false, false);
    if (std::rand() % 60 > 45) {
        log.add(texts.get(spellid::kBookLostText), false, false);
        book->clear();
        learner->updateEncumbrance();
    }
}

}  // namespace drav
