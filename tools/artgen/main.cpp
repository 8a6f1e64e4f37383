// drav_artgen <gen dir> <content dir> [preview folder]
// Draws the sample world's pictures by code and writes them as the game reads them:
//   GeneratedSpriteSheets/<Sheet>.png + .json   the sprite sheets
//   Textures/...                                the fixed textures named by id
//   Configs/resources.json                      merged with the hand-written one
//   Configs/sprite_index.json                   merged likewise
// A third argument writes a contact sheet of every picture (at twice the size) into
// that folder, for looking at the art; nothing there goes into the packs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "Art.h"
#include "core/JsonRead.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace art {

// Returns the sheet with this name and creates it only on the first request. A later call with
// another width gets the existing sheet, so the first caller's width wins. Sheets keep their
// creation order, and writeOutputs packs and lists them in that order.
Sheet& Output::sheet(const std::string& name, int width) {
    if (Sheet* s = findSheet(name)) return *s;
    sheets.push_back(std::make_unique<Sheet>(name, width));
    return *sheets.back();
}

// Linear search by name, returning null if no sheet matches. The pointer stays valid while sheets
// grow, because the vector holds unique_ptrs and the Sheet objects do not move.
Sheet* Output::findSheet(const std::string& name) {
    for (auto& s : sheets)
        if (s->name() == name) return s.get();
    return nullptr;
}

// Stored as the JSON object written into SpriteAnimations. The frames are not checked here, and
// duplicate ids are kept; writeOutputs keeps only ids the config lacks.
void Output::animation(const std::string& id, const std::vector<std::string>& frames) {
    animations.push_back({{"Id", id}, {"Sprites", frames}});
}

// Splits at the first slash, so "Items/sword" looks up frame "sword" of sheet "Items". A name
// without a slash, an unknown sheet or an undrawn frame throws, so a frame must be drawn before
// another drawer reuses it.
Image Output::frame(const std::string& spriteName) {
    const auto slash = spriteName.find('/');
    Sheet* s = findSheet(spriteName.substr(0, slash));
    const Image* img = s && slash != std::string::npos ? s->find(spriteName.substr(slash + 1)) : nullptr;
    if (!img) throw std::runtime_error("no frame " + spriteName + " drawn yet");
    return *img;
}

}  // namespace art

namespace {

// Binary mode, so the bytes come through unchanged.
std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f << text;
    // The state is checked after the write, so a failed open and a failed write both throw.
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

// A config another generator may already have written into the gen dir wins over
// the hand-written one, so that generators can each add their part in turn.
json readConfig(const fs::path& gen, const fs::path& content, const std::string& rel) {
    // The gen dir comes first. The first file that exists is parsed, and if it is broken this
    // throws instead of trying the content dir. If neither file exists, the merge starts from an
    // empty object.
    for (const fs::path& p : {gen / rel, content / rel}) {
        if (!fs::exists(p)) continue;
        try {
            return drav::parseJson(readFile(p));
        } catch (const json::exception& e) {
            throw std::runtime_error(p.string() + ": " + e.what());
        }
    }
    return json::object();
}

// This is the key for spotting duplicates: a string entry is its own name, and an object uses its
// "File" member. Any other entry gives an empty name, so all such entries count as the same name.
std::string entryName(const json& e) {
    if (e.is_string()) return e.get<std::string>();
    if (e.is_object() && e.contains("File") && e["File"].is_string()) return e["File"].get<std::string>();
    return {};
}

// Appends names to an array member unless the array already lists them.
void appendMissing(json& root, const char* key, const std::vector<json>& add) {
    // A missing member, or one that is not an array, is replaced by an empty array. An existing
    // {"File":"a.png"} stops "a.png" from being added. The set also drops duplicates within add.
    if (!root.contains(key) || !root[key].is_array()) root[key] = json::array();
    std::set<std::string> have;
    for (const json& e : root[key]) have.insert(entryName(e));
    for (const json& e : add)
        if (have.insert(entryName(e)).second) root[key].push_back(e);
}

void writeOutputs(art::Output& out, const fs::path& gen, const fs::path& content) {
    std::vector<json> textures, sprites;
    for (auto& s : out.sheets) {
        // A sheet must be packed before its image and JSON are read. Its PNG path goes into both
        // Textures and Sprites.
        s->pack();
        const std::string png = "GeneratedSpriteSheets/" + s->name() + ".png";
        fs::create_directories(gen / "GeneratedSpriteSheets");
        art::savePng(s->image(), (gen / png).string());
        writeFile(gen / ("GeneratedSpriteSheets/" + s->name() + ".json"), s->json().dump(1) + "\n");
        textures.push_back(png);
        sprites.push_back(png);
    }
    for (const art::LooseTexture& t : out.textures) {
        fs::create_directories((gen / t.name).parent_path());
        art::savePng(t.img, (gen / t.name).string());
        textures.push_back(t.name);
        // Loose textures always go into Textures, and into Sprites only when numbered.
        if (t.numbered) sprites.push_back(t.name);
    }

    json resources = readConfig(gen, content, "Configs/resources.json");
    if (!resources.is_object()) throw std::runtime_error("Configs/resources.json is not a JSON object");
    appendMissing(resources, "Textures", textures);
    appendMissing(resources, "Sprites", sprites);
    std::vector<json> anims;
    if (!resources.contains("SpriteAnimations") || !resources["SpriteAnimations"].is_array())
        resources["SpriteAnimations"] = json::array();
    std::set<std::string> animIds;
    for (const json& a : resources["SpriteAnimations"])
        if (a.is_object() && a.contains("Id") && a["Id"].is_string()) animIds.insert(a["Id"].get<std::string>());
    // Ids already in the config win, and later duplicates from this run are dropped too.
    for (const json& a : out.animations)
        if (animIds.insert(a["Id"].get<std::string>()).second) resources["SpriteAnimations"].push_back(a);
    writeFile(gen / "Configs/resources.json", resources.dump(1) + "\n");

    json index = readConfig(gen, content, "Configs/sprite_index.json");
    if (!index.is_object()) throw std::runtime_error("Configs/sprite_index.json is not a JSON object");
    // Names already in the index keep their ids; only new names are added.
    for (const auto& [name, id] : out.spriteIds)
        if (!index.contains(name)) index[name] = id;
    writeFile(gen / "Configs/sprite_index.json", index.dump(1) + "\n");
}

// Every sheet and texture at twice the size, one under the other, with its name.
void writeContactSheets(art::Output& out, const fs::path& folder) {
    fs::create_directories(folder);
    TTF_Font* font = nullptr;
    // The font is optional: if TTF_Init or the font file fails, pages are saved without labels.
    if (TTF_Init() == 0) font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 14);
    auto label = [&](art::Image& img, const std::string& text) {
        if (!font) return;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return;
        // Converting to ARGB8888 lets each row be read as Argb values. Each row starts at pitch
        // bytes from the last, since rows may be padded.
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        for (int y = 0; y < c->h; ++y)
            for (int x = 0; x < c->w; ++x)
                img.blend(4 + x, 2 + y, reinterpret_cast<const art::Argb*>(static_cast<const std::uint8_t*>(c->pixels) + y * c->pitch)[x]);
        SDL_FreeSurface(c);
    };
    auto save = [&](const art::Image& src, const std::string& name, int scale) {
        const art::Image big = src.scaled(scale);
        // The page is at least 300 px wide, with a 20 px strip at the top for the label and the
        // picture below it.
        art::Image page(std::max(big.w, 300), big.h + 20, art::rgb(0x303040));
        // A checkerboard behind the picture shows what is transparent.
        for (int y = 0; y < big.h; ++y)
            for (int x = 0; x < big.w; ++x)
                page.set(x, y + 20, ((x / 8 + y / 8) & 1) ? art::rgb(0x5a5a66) : art::rgb(0x4a4a56));
        page.blit(big, 0, 20, true);
        label(page, name);
        // Slashes become underscores so nested names give flat file names, for example "a/b"
        // becomes "a_b.png".
        std::string file = name;
        for (char& ch : file)
            if (ch == '/') ch = '_';
        art::savePng(page, (folder / (file + ".png")).string());
    };
    // Pictures over 1024 px wide stay at their own size, and smaller ones are doubled.
    for (auto& s : out.sheets) save(s->image(), s->name(), s->image().w > 1024 ? 1 : 2);
    for (const art::LooseTexture& t : out.textures) save(t.img, t.name, t.img.w > 1024 ? 1 : 2);
    if (font) TTF_CloseFont(font);
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when any step throws, and 0 otherwise. Drawers run in
// this order because frame() throws for frames not drawn yet, so a drawer that reuses another's
// frames must come after it.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <gen dir> <content dir> [preview folder]\n", argv[0]);
        return 2;
    }
    try {
        art::Output out;
        art::drawTerrain(out);
        art::drawStructures(out);
        art::drawNature(out);
        art::drawFurniture(out);
        art::drawOverland(out);
        art::drawFigures(out);
        art::drawCreatures(out);
        art::drawPortraits(out);
        art::drawItems(out);
        art::drawSpellIcons(out);
        art::drawInterface(out);
        art::drawParticles(out);
        art::drawFixedTextures(out);
        writeOutputs(out, argv[1], argv[2]);
        // Runs after writeOutputs, so the sheets are already packed when their images are saved.
        if (argc > 3) writeContactSheets(out, argv[3]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drav_artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
