/*
 * Keeps an ini text as a map of section names to sorted key/value maps. parse fills it from a
 * file, a pack entry or plain text; get and getInt read it; the setters change it and mark it
 * modified; text and save write it out through a temporary file. A modified, writable file with a
 * path saves itself when destroyed, while read-only ones from packs never write.
 */
#include "core/IniFile.h"

#include <cstdio>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/Datapack.h"
#include "core/ReadFile.h"

namespace drav {

namespace {

constexpr const char* kBlanks = " \t\n\v\f\r";

// An all-blank string returns empty before last is used, so the substring length never comes from
// npos.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

// A line break inside a name or value would split it into lines of their own
// (and could even open a section) when the file is written.
std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

IniFile::IniFile(const std::string& filePath) : path(filePath) {
    // Only a regular file is read: a named pipe would block the game, a device
    // never ends.
    std::string text;
    // A failed read keeps path, so values set later are still written there on destruction.
    if (readRegularFile(filePath, kMaxFileBytes, text).ok()) parse(text);
}

IniFile::IniFile(const std::string& filePath, const std::string& text) : path(filePath) { parse(text); }

IniFile IniFile::IniFileFromPack(const std::string& entryName) {
    const auto pack = gamePack();
    if (!pack) return fromText({});
    return IniFileFromPack(*pack, entryName);
}

IniFile IniFile::IniFileFromPack(const Datapack& pack, const std::string& entryName) {
    return fromText(pack.readText(entryName));
}

IniFile IniFile::fromText(const std::string& text) {
    IniFile f;
    // Read-only and without a path, so neither save nor the destructor ever writes it.
    f.readOnly = true;
    f.parse(text);
    return f;
}

IniFile::IniFile(IniFile&& other) noexcept
    : modified(other.modified), readOnly(other.readOnly), path(std::move(other.path)), sections(std::move(other.sections)) {
    other.modified = false;  // the moved-from object must not write anything back
    other.path.clear();
}

IniFile::~IniFile() {
    // Errors are only printed; the catch keeps an exception from leaving the destructor.
    if (!modified || readOnly || path.empty()) return;
    try {
        std::string error;
        if (!save(path, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Cannot write %s: %s\n", path.c_str(), e.what());
    }
}

void IniFile::parse(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    std::string current;
    // A repeated key overwrites the earlier one and a repeated header adds to the same section,
    // both through operator[]; lines before any header go to the section with an empty name.
    while (std::getline(in, raw)) {
        // Only a ";" in the very first column makes a comment.
        if (!raw.empty() && raw[0] == ';') continue;
        const std::string line = trim(raw);
        if (line.empty()) continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);  // blanks inside stay
            continue;
        }
        const auto eq = line.find('=');
        // A line starting with '=' has no key and is dropped.
        if (eq == 0) continue;
        if (eq == std::string::npos) {
            // A bare line is stored as a key whose value is itself: "flag" becomes flag=flag.
            sections[current][line] = line;
        } else {
            sections[current][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
        }
    }
}

std::string IniFile::get(const std::string& section, const std::string& key, const std::string& def) const {
    const auto s = sections.find(trim(section));
    if (s == sections.end()) return def;
    const auto k = s->second.find(trim(key));
    return k == s->second.end() ? def : k->second;
}

int IniFile::getInt(const std::string& section, const std::string& key, int def) const {
    const auto s = sections.find(trim(section));
    if (s == sections.end()) return def;
    const auto k = s->second.find(trim(key));
    if (k == s->second.end()) return def;
    std::istringstream in(k->second);
    int value = 0;
    // An overflowing number fails the extraction and gives def.
    if (!(in >> value)) return def;
    return value;
}

void IniFile::setString(const std::string& section, const std::string& key, const std::string& value) {
    // The value itself is not trimmed, but parse trims values, so its outer blanks are lost after
    // a save and reload.
    sections[oneLine(trim(section))][oneLine(trim(key))] = oneLine(value);
    modified = true;
}

void IniFile::setInt(const std::string& section, const std::string& key, int value) {
    setString(section, key, std::to_string(value));
}

void IniFile::removeKey(const std::string& section, const std::string& key) {
    sections[oneLine(trim(section))].erase(oneLine(trim(key)));
    modified = true;
}

std::string IniFile::text() const {
    std::string out;
    // An empty-named section is written as "[]", which parse reads back as that same section.
    for (const auto& [name, keys] : sections) {
        out += '[' + name + "]\n";
        for (const auto& [key, value] : keys) out += key + '=' + value + '\n';
        out += '\n';
    }
    return out;
}

bool IniFile::save(const std::string& filePath, std::string* error) {
    if (readOnly) {
        if (error) *error = "Cannot write " + filePath + ": the file was read from a data pack";
        return false;
    }
    // On failure path and modified stay unchanged, so the destructor later tries the old path
    // again.
    if (!writeFileAtomically(filePath, text(), error)) return false;
    path = filePath;
    modified = false;
    return true;
}

}  // namespace drav

