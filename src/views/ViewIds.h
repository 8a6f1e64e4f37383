#pragma once
// Layer: screens (views and views/widgets). Includes the engine and the rules.
//
// Ids of content the game's screens know only by number. The sample world carries a
// readable name hashing to each (content/ForgedNames.txt).
#include <cstdint>

#include "core/Crc32.h"

namespace drav {

// Main menu: the six entries, and the same six drawn highlighted (226 x 276, rows
// of 46 pixels).
inline constexpr std::uint32_t kMainMenuPicture = 0xA189BD0Eu;
inline constexpr std::uint32_t kMainMenuLitPicture = 0xE629C7DEu;
// The text a failed load of a saved game shows.
inline constexpr std::uint32_t kLoadGameFailedText = 0x0153D65Bu;
// The sound of a menu entry being chosen (an audio bank).
inline constexpr std::uint32_t kMenuClickSound = crc32("Clop");

// Message boxes: the names of the OK / yes and the no buttons of their layouts.
inline constexpr std::uint32_t kMessageBoxOkButton = 0x9CCB53FFu;
inline constexpr std::uint32_t kMessageBoxNoButton = 0xEBCC6369u;

// Credits: the credits text ("%VERSION" is replaced by the version) and its title.
inline constexpr std::uint32_t kCreditsText = 0x1A5CFA2Bu;
inline constexpr std::uint32_t kCreditsTitle = crc32("MENU_TITLE_CREDITS");

// Skills screen. Level-up: the points left (one integer) and the help with and
// without points left. Training: the price of the selected skill (one integer), the
// answer when the character knows none of the skills offered, and when the party
// cannot pay.
inline constexpr std::uint32_t kSkillsPointsLeftText = 0x9F79C1E8u;
inline constexpr std::uint32_t kSkillsLevelUpDoneHelp = 0xE47FF293u;
inline constexpr std::uint32_t kSkillsLevelUpHelp = 0x10116C49u;
inline constexpr std::uint32_t kSkillsTrainingPriceText = 0x800FA396u;
inline constexpr std::uint32_t kSkillsNothingToTrainText = 0xAE834BD2u;
inline constexpr std::uint32_t kSkillsCannotPayText = 0x22331D8Eu;
// The sound of the starting skills being rolled again (an audio bank).
inline constexpr std::uint32_t kSkillsRerollSound = 0x79C358F3u;

// Statistics screen: the label of each row, the alignment and handedness texts, the
// creation header (member number, party size) and the character property holding the
// age in years.
inline constexpr std::uint32_t kStatsMaxHitPointsLabel = 0x446243D8u;
inline constexpr std::uint32_t kStatsMaxManaLabel = 0x3915B79Du;
inline constexpr std::uint32_t kStatsRightHandLabel = 0xD5E56DBAu;
inline constexpr std::uint32_t kStatsLeftHandLabel = 0x2FEA50D9u;
inline constexpr std::uint32_t kStatsRightThrownLabel = 0x7EF0F95Bu;
inline constexpr std::uint32_t kStatsLeftThrownLabel = 0x84FFC438u;
inline constexpr std::uint32_t kStatsMeleeLabel = 0x2C8DCA62u;
inline constexpr std::uint32_t kStatsMissileLabel = 0x1694CE33u;
inline constexpr std::uint32_t kStatsThrownLabel = 0xE47F5D9Bu;
inline constexpr std::uint32_t kStatsArmourClassLabel = 0xD869F185u;
inline constexpr std::uint32_t kStatsDefensiveBonusLabel = 0xD2193556u;
inline constexpr std::uint32_t kStatsQuicknessLabel = 0xE14861CCu;
inline constexpr std::uint32_t kStatsMovePointsLabel = 0xB90DB214u;
inline constexpr std::uint32_t kStatsLevelLabel = 0x66D87635u;
inline constexpr std::uint32_t kStatsExperienceLabel = 0x8A5CC361u;
inline constexpr std::uint32_t kStatsNextLevelLabel = 0xCE0D8183u;
inline constexpr std::uint32_t kStatsCarryingCapacityLabel = 0x07DC250Au;
inline constexpr std::uint32_t kStatsKillsLabel = 0xD3558587u;
inline constexpr std::uint32_t kStatsWeightLabel = 0xEE52C2CEu;
inline constexpr std::uint32_t kStatsHeightLabel = 0x1CD27280u;
inline constexpr std::uint32_t kStatsAlignmentLabel = 0x0EB0928Au;
inline constexpr std::uint32_t kStatsEvilText = 0x08115636u;
inline constexpr std::uint32_t kStatsLawfulText = 0xBAF564D0u;
inline constexpr std::uint32_t kStatsNeutralText = 0x173E3205u;
inline constexpr std::uint32_t kStatsAgeLabel = 0x2DD281C8u;
inline constexpr std::uint32_t kStatsHandLabel = 0xE8B686E3u;
inline constexpr std::uint32_t kStatsRightHandedText = 0x5E17FD7Bu;
inline constexpr std::uint32_t kStatsLeftHandedText = 0x72A8B1CCu;
inline constexpr std::uint32_t kStatsAmbidextrousText = 0xF3156FB5u;
inline constexpr std::uint32_t kStatsFireResistLabel = 0x2E207E40u;
inline constexpr std::uint32_t kStatsColdResistLabel = 0xBE35FD89u;
inline constexpr std::uint32_t kStatsShockResistLabel = 0x17E6FE49u;
inline constexpr std::uint32_t kStatsMagicResistLabel = 0x4F19A920u;
inline constexpr std::uint32_t kStatsPoisonResistLabel = 0x25E40BC6u;
inline constexpr std::uint32_t kStatsFearResistLabel = 0xC5064371u;

// Making a party member: the attribute icons (a strip of 32 x 32 cells), the sound
// of a new roll of the attributes (an audio bank), the texts of the name screen
// (making a member: what to do and the keys; renaming: what to do) and the keys of
// the portrait screen.
inline constexpr std::uint32_t kAttributeIconStrip = 0x5F8D89D1u;
inline constexpr std::uint32_t kAttributeRollSound = kSkillsRerollSound;
inline constexpr std::uint32_t kCharacterNameInfoText = 0x07CC21DCu;
inline constexpr std::uint32_t kCharacterNameHelpText = 0xE6A9141Cu;
inline constexpr std::uint32_t kCharacterRenameInfoText = 0x51649F27u;
inline constexpr std::uint32_t kCharacterImageHelpText = 0x537DC9F1u;

// Party creation: the header of every member's screens (member number, party
// size), the title of the party-name screen, the message when every saved-game slot
// is taken, the party-of-one question, the abandon question, and what the shell says
// when a finished party's first save could not be written.
inline constexpr std::uint32_t kCreationHeaderText = 0x830BE00Eu;
inline constexpr std::uint32_t kPartyNameTitle = 0xEEE3B95Cu;
inline constexpr std::uint32_t kNoFreeSaveSlotText = 0x84A6A298u;
inline constexpr std::uint32_t kSingleCharacterQuestion = 0x24569203u;
inline constexpr std::uint32_t kAbandonCreationQuestion = 0x938DCFAFu;
inline constexpr std::uint32_t kFirstSaveFailedText = crc32("NEW_GAME_FIRST_SAVE_FAILED");

// Race chooser: the line of classes a race may not take (one text) and the word it
// shows when there is none. A party member's age is the character property below.
inline constexpr std::uint32_t kDisabledClassesText = 0x1208DB54u;
inline constexpr std::uint32_t kNoDisabledClassText = 0xED12445Bu;
inline constexpr std::uint32_t kCharacterAgeProperty = 0x997D5652u;

// Letters: the title of the letter screen.
inline constexpr std::uint32_t kLetterTitle = 0x572FEC06u;

// Options screen: its title, the label of each settings row, the choice texts of the
// inventory order and of the window mode, and the message after a change that takes
// effect at the next start.
inline constexpr std::uint32_t kOptionsTitle = crc32("OPTIONS_SCREEN_TITLE");
inline constexpr std::uint32_t kOptionsSoundLabel = 0xC58A2875u;
inline constexpr std::uint32_t kOptionsVolumeLabel = 0x77D24AB8u;
inline constexpr std::uint32_t kOptionsMessageDelayLabel = 0xE3050BBDu;
inline constexpr std::uint32_t kOptionsTransparentItemsLabel = 0x4BD94B52u;
inline constexpr std::uint32_t kOptionsSortLabel = 0x5883E0D7u;
inline constexpr std::uint32_t kOptionsSortChoice0 = 0x4A4B1A6Bu;
inline constexpr std::uint32_t kOptionsSortChoice1 = 0x3D4C2AFDu;
inline constexpr std::uint32_t kOptionsWindowModeLabel = 0xBC7CD8B5u;
inline constexpr std::uint32_t kOptionsWindowedChoice = 0x4B99DFAFu;
inline constexpr std::uint32_t kOptionsFullScreenChoice = 0x3C9EEF39u;
inline constexpr std::uint32_t kOptionsResolutionLabel = 0x6BA0A361u;
inline constexpr std::uint32_t kOptionsFpsLabel = 0x0B8E20F8u;
inline constexpr std::uint32_t kOptionsRestartText = 0xFC76E9E3u;
// Said when the settings file could not be written (the reason follows it).
inline constexpr std::uint32_t kOptionsSaveFailedText = crc32("OPTIONS_SAVE_FAILED");

// Help: its title and the line telling how to use the screen. Topic titles and pages
// are numbered texts ("HELP_TOPIC_<topic>", "HELP_TEXT_<topic>_<page>").
inline constexpr std::uint32_t kHelpTitle = crc32("MENU_TITLE_HELP");
inline constexpr std::uint32_t kHelpInstructions = 0x22AA575Fu;

// Exploration screen: the statistics lines (level; current and maximum hit points;
// current and maximum mana), the clock lines (day of the year, year, money) and the
// bleeding line of the status text (one integer each unless said otherwise).
inline constexpr std::uint32_t kMainLevelText = 0x13A300D7u;
inline constexpr std::uint32_t kMainHitPointsText = 0x43BB3271u;
inline constexpr std::uint32_t kMainManaText = 0x3ECCC634u;
inline constexpr std::uint32_t kMainDayText = 0xCD25B0D8u;
inline constexpr std::uint32_t kMainYearText = 0xF8C31FC4u;
inline constexpr std::uint32_t kMainMoneyText = 0x04E871A2u;
inline constexpr std::uint32_t kMainBleedingText = crc32("STATUS_BLEEDING");
// The small logo between the party panels and the boxes.
inline constexpr const char* kMainLogoName = "Graphics/DravSmallLogo.pcx";

// Saved-game chooser: its title and the question before a game is taken off the list.
inline constexpr std::uint32_t kContinueGameTitle = crc32("Continue Game");
inline constexpr std::uint32_t kDeleteSavedGameQuestion = 0xF0791FF0u;

// Game-over screen: the character property holding the text id of a death the
// table of causes does not name.
inline constexpr std::uint32_t kDeathTextProperty = 0x69DD84BEu;

}  // namespace drav
