#pragma once
// The text form the sample world's levels are written in, and its compiler. The
// level compiler tool turns each text under content/Levels/ into a level file with
// the engine's own writer, so the game reads exactly what the engine writes.
//
// A text is read line by line; '#' at the start of a line (after blanks) begins a
// comment, blank lines are ignored. Lines:
//
//   name <text>                    the level name (rest of the line)
//   size <width> <height>
//   block <char> <id>              a legend entry ("space" names the blank)
//   outdoor all | none             every cell outdoor (daylight lights it) or none
//   outdoor <x> <y> <w> <h>        a rectangle of outdoor cells
//   indoor <x> <y> <w> <h>         a rectangle of cells that are not outdoor
//   map                            followed by exactly <height> rows of the map; a
//                                  row shorter than <width> is filled with blanks
//   tag <x> <y> <text>             a position tag (rest of the line)
//   spawn <x> <y> <expression>     an item made on first entry (rest of the line)
//   group <x> <y> key=value ...    a creature group: type=, members=a,b,c,
//                                  hostility=, name="...", tag=, aware=, sleeping=,
//                                  evade=, id= (default: derived from the level
//                                  name and the group's place, so builds repeat)
//   custom <key> <value>           a custom-data entry
//
// Everything is checked: unknown characters, cells outside the map, rows too long,
// more than 256 distinct blocks, names over 39 bytes, more than 50 members, more
// than 100 groups. Errors name the file and the line.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace drav {

class Level;

class LevelTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using LevelLegend = std::map<char, std::int32_t>;

// Reads "block <char> <id>" lines (and comments) only: the shared legend file.
LevelLegend parseLevelLegend(const std::string& text, const std::string& fileName);

// Compiles a level text; the legend's entries are known before the text's own.
std::unique_ptr<Level> compileLevelText(const std::string& text, const LevelLegend& legend,
                                        const std::string& fileName);

}  // namespace drav
