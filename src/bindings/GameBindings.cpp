/*
 * Fills the script host's registration slots with the game's binding families and clears them
 * again. installGameBindings sets some families directly and leaves others to the party,
 * NPC-database and battle installers it calls; these must run before the first host is made so
 * that hosts pick the families up. uninstallGameBindings resets a fixed list of families and
 * interface ids to null.
 */
#include "bindings/GameBindings.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "bindings/BattleBindings.h"
#include "bindings/LevelBindings.h"
#include "bindings/PartyBindings.h"
#include "bindings/SpellBindings.h"
#include "bindings/UtilityBindings.h"
#include "core/Crc32.h"
#include "rpg/NpcDatabase.h"
#include "script/ScriptHost.h"
#include "script/ScriptIds.h"

namespace drav::lua {

void installGameBindings() {
    installPartyBindings();
    installNpcDatabaseInterface();
    setFamilyRegistrar(Family::SpriteType, &registerSpriteType);
    // The battle families (the helpers bring the script utilities with them).
    installBattleBindings();
    setFamilyRegistrar(Family::Math, &registerMathBindings);
    setFamilyRegistrar(Family::Quest, &registerQuestBindings);
    setFamilyRegistrar(Family::Level, &registerLevelBindings);
    setFamilyRegistrar(Family::Sound, &registerSoundBindings);
    setFamilyRegistrar(Family::Graphics, &registerGraphicsBindings);
    setFamilyRegistrar(Family::BattleSpell, &registerBattleSpellBindings);
}

void uninstallGameBindings() {
    // This list has to name every family set anywhere during install, including those the helper
    // installers set, because any slot left filled would still reach hosts made after the
    // uninstall.
    for (Family f : {Family::SpriteType, Family::ItemTypes, Family::BattleHelper, Family::Math, Family::Quest,
                     Family::Level, Family::Party, Family::Sound, Family::Graphics, Family::BattleTarget,
                     Family::Flee, Family::RangedWeapon, Family::FighterCharacter, Family::FighterItem,
                     Family::BattleSide, Family::BattleEvent, Family::BattleSpell})
        setFamilyRegistrar(f, nullptr);
    // Interface registrars live in their own slots, keyed by interface id rather than by family,
    // so they are cleared separately here.
    for (std::uint32_t id : {kPartyCharacterInterface, kPoisonResistanceInterface, kItemNameColoringInterface,
                             kNpcAlignmentInterface})
        setInterfaceRegistrar(id, nullptr);
}

}  // namespace drav::lua
