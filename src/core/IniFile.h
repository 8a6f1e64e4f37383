#pragma once
// Text files of [sections] with key=value lines: the saved-games list "sgames.cfg"
// in the save folder and, read-only from the packs, the conversation files.
#include <cstdint>
#include <map>
#include <string>

namespace drav {

class Datapack;

class IniFile {
public:
    using Section = std::map<std::string, std::string>;
    using Sections = std::map<std::string, Section>;

    // Reads the file at path; a missing or unreadable file, anything but a regular
    // file, or one above kMaxFileBytes gives an empty one.
    explicit IniFile(const std::string& path);
    // The file at path over text already read from it (written back to path).
    IniFile(const std::string& path, const std::string& text);
    static constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
    // A read-only file from a pack entry (a missing entry gives an empty file);
    // the first form reads the game's shared pack.
    static IniFile IniFileFromPack(const std::string& entryName);
    static IniFile IniFileFromPack(const Datapack& pack, const std::string& entryName);
    // A read-only file over the given text.
    static IniFile fromText(const std::string& text);

    IniFile(IniFile&& other) noexcept;
    IniFile& operator=(IniFile&&) = delete;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    // Writes a changed file back to its path (never a read-only one). Callers that
    // must know the file is on disk call save() themselves.
    ~IniFile();

    // Lookups trim the section and key; absent ones give the default.
    std::string get(const std::string& section, const std::string& key, const std::string& def) const;
    // A decimal integer at the start of the value ("12abc" is 12); the default when
    // there is none or it does not fit an int.
    int getInt(const std::string& section, const std::string& key, int def) const;

    // Setters trim the section and key like the lookups do, so that whatever is set
    // can be read back, and turn line breaks into blanks, which the file could not
    // hold. They create the section and key when absent.
    void setString(const std::string& section, const std::string& key, const std::string& value);
    void setInt(const std::string& section, const std::string& key, int value);
    // Erases the key; a section that did not exist is created, empty.
    void removeKey(const std::string& section, const std::string& key);

    // Writes sections and keys in byte order through a temporary file, then takes
    // path as the file's path and clears the modified flag. Returns false (with a
    // message naming the file in *error when given) when it could not be written,
    // and always for a read-only file.
    bool save(const std::string& path, std::string* error = nullptr);
    // The text save writes.
    std::string text() const;

    bool isModified() const { return modified; }
    bool isReadOnly() const { return readOnly; }
    const std::string& filePath() const { return path; }
    const Sections& allSections() const { return sections; }

private:
    IniFile() = default;
    void parse(const std::string& text);

    bool modified = false;
    bool readOnly = false;
    std::string path;
    Sections sections;
};

}  // namespace drav
