// The achievement identifiers, in the order of the achievements list. The
// records, the text baker and its test all read this one list; it needs nothing
// but the standard library so the build-time tools can include it.
#pragma once

#include <array>

namespace jvAchievementIds {

// Each constant points to a plain C string, so == on two of them compares addresses; match text
// that comes from elsewhere by its characters. The text is the constant's name in mixed case
// behind an AC_ prefix, a pattern new entries can follow.
inline constexpr const char* NOVICE_RESCUE = "AC_Novice_Rescue";
inline constexpr const char* APPRENTICE_RESCUE = "AC_Apprentice_Rescue";
inline constexpr const char* JOURNEYMAN_RESCUE = "AC_Journeyman_Rescue";
inline constexpr const char* CRAFTSMAN_RESCUE = "AC_Craftsman_Rescue";
inline constexpr const char* ARTISAN_RESCUE = "AC_Artisan_Rescue";
inline constexpr const char* ADEPT_RESCUE = "AC_Adept_Rescue";
inline constexpr const char* VETERAN_RESCUE = "AC_Veteran_Rescue";
inline constexpr const char* MASTER_RESCUE = "AC_Master_Rescue";
inline constexpr const char* KING_RESCUE = "AC_King_Rescue";
inline constexpr const char* EMPEROR_RESCUE = "AC_Emperor_Rescue";
// Positions in the list come from kAll below, not from where a constant is declared: this one has
// index 10.
inline constexpr const char* STATIC_ELECTRICITY = "AC_Static_Electricity";
inline constexpr const char* ALKALINE_BATTERY = "AC_Alkaline_Battery";
inline constexpr const char* SOLAR_BATTERY = "AC_Solar_Battery";
inline constexpr const char* CAR_BATTERY = "AC_Car_Battery";
inline constexpr const char* ELECTRICAL_GENERATOR = "AC_Electrical_Generator";
inline constexpr const char* NUCLEAR_POWER_PLANT = "AC_Nuclear_Power_Plant";
inline constexpr const char* PHILANTHROPIST = "AC_Philanthropist";
// The five FRUITS constants sit together at indices 17 to 21.
inline constexpr const char* FRUITS_LOVER = "AC_Fruits_Lover";
inline constexpr const char* FRUITS_POISONING = "AC_Fruits_Poisoning";
inline constexpr const char* FRUITS_COLLECTOR = "AC_Fruits_Collector";
inline constexpr const char* FRUITS_PARLOR = "AC_Fruits_Parlor";
inline constexpr const char* FRUITS_BASKET = "AC_Fruits_Basket";
inline constexpr const char* BIOLOGIST = "AC_Biologist";
inline constexpr const char* NEO_ELECTRON = "AC_Neo_Electron";
inline constexpr const char* WEAPON_MASTER = "AC_Weapon_Master";
inline constexpr const char* JOVARIN = "AC_Jovarin";

// Holds pointers to the same strings, in list order from index 0 to 25. A new identifier needs its
// constant above, an entry here and a larger size: too many entries for the size do not compile,
// while too few leave null pointers at the end. Inserting in the middle shifts the index of all
// that follow.
inline constexpr std::array<const char*, 26> kAll = {
    NOVICE_RESCUE,
    APPRENTICE_RESCUE,
    JOURNEYMAN_RESCUE,
    CRAFTSMAN_RESCUE,
    ARTISAN_RESCUE,
    ADEPT_RESCUE,
    VETERAN_RESCUE,
    MASTER_RESCUE,
    KING_RESCUE,
    EMPEROR_RESCUE,
    STATIC_ELECTRICITY,
    ALKALINE_BATTERY,
    SOLAR_BATTERY,
    CAR_BATTERY,
    ELECTRICAL_GENERATOR,
    NUCLEAR_POWER_PLANT,
    PHILANTHROPIST,
    FRUITS_LOVER,
    FRUITS_POISONING,
    FRUITS_COLLECTOR,
    FRUITS_PARLOR,
    FRUITS_BASKET,
    BIOLOGIST,
    NEO_ELECTRON,
    WEAPON_MASTER,
    JOVARIN,
};

}  // namespace jvAchievementIds
