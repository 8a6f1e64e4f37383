#pragma once
// Talk files: the conversations of the game's people, "Configs/Talk/<name>.tlk" in
// the data packs. A talk file is a text of [sections] with key=value lines; each
// section is one conversation, named like the creature's "Conversation" entry. The
// file's name is that name in lower case ("Mayor" is read from mayor.tlk, section
// [Mayor]); pack names themselves are matched with their case.
//
// Lines are trimmed; a ';' in the first column starts a comment; a line splits at its
// first '=' into key and value; a key given twice keeps its last value. The keys of a
// conversation (n is a node number, a node uses the ten numbers n to n + 9):
//   Title                 the header title (the partner's name when missing)
//   Script                a Lua file beside the talk files that steers the talk
//   Line<n>               a text line of a node
//   AChoice<n> .. FChoice<n+5>   the answers of node n, each with its Goto<n+k>
//   Goto<n>               what an answer does: SHOP<id>, FIGHT (anything after the
//                         word is ignored), FINISH<code>, ARTIFICER, a result code
//                         (-2, 666..674) or the next node
//   UseOtherConv<n>       node n shows the lines of another node
//   IfHostile<n>          node shown instead of n when the partner is hostile
//   Random<r>Line<1..12>  the lines of random chatter r (r = 0, 1, ...)
//   RandomChoice          the one answer of random chatter
//
// The files come from packs, which anybody can change, so the reader trusts nothing:
// sizes, names, numbers and every Goto are checked, and a bad file is a TalkFileError
// whose message names the file and the line.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace drav {

class Datapack;

class TalkFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TalkFile {
public:
    static constexpr std::size_t kMaxFileBytes = 1u << 20;
    static constexpr std::size_t kMaxValueBytes = 1024;
    static constexpr std::size_t kMaxNameBytes = 64;
    // Node numbers run from 0 to kMaxNode; -1 means "none" where a node is optional.
    static constexpr std::int32_t kMaxNode = 99999;
    static constexpr std::int32_t kRandomNode = 6000;
    static constexpr std::int32_t kRandomLines = 12;
    static constexpr std::int32_t kMaxRandomConversations = 1000;
    static constexpr std::int32_t kChoiceLetters = 6;  // A to F
    static constexpr std::int32_t kNodeLines = 10;

    // An empty file: no conversations.
    TalkFile() = default;

    // Reads a talk file's text; fileName is used in error messages.
    static TalkFile parse(const std::string& text, const std::string& fileName);
    // The pack path of a conversation's talk file: its name in lower case. Throws
    // TalkFileError for a name that is empty, too long or holds anything but
    // letters, digits, '_' and '-'.
    static std::string pathFor(const std::string& conversationName);
    // The talk file of a conversation from the game's packs. A pack without the file
    // gives an empty file (found() false); a bad file throws TalkFileError.
    static TalkFile fromPack(const std::string& conversationName);
    static TalkFile fromPack(const Datapack& pack, const std::string& conversationName);

    // A key of a conversation; empty when absent.
    const std::string& get(const std::string& section, const std::string& key) const;
    // A number key (node numbers, Gotos that are numbers); def when absent or not a number.
    std::int32_t getInt(const std::string& section, const std::string& key, std::int32_t def) const;
    bool hasSection(const std::string& section) const { return sections_.count(section) != 0; }
    // The random conversations of a section: how many consecutive r from 0 have a
    // non-empty Random<r>Line1.
    std::int32_t randomCount(const std::string& section) const;

    const std::string& fileName() const { return fileName_; }
    bool found() const { return found_; }

private:
    using Section = std::map<std::string, std::string>;
    std::map<std::string, Section> sections_;
    std::string fileName_;
    bool found_ = false;
};

// What a Goto value asks for, as the reader accepts it.
struct TalkGoto {
    enum Kind { Shop, Fight, Finish, Artificer, EndWith, Node };
    Kind kind = Node;
    std::int32_t value = -1;  // shop id, finish code, result code or node
};
// Reads a Goto value; false for a value that is none of the forms.
bool parseTalkGoto(const std::string& value, TalkGoto& out);
// Whether a number ends a conversation as a result code (-2 and 666 to 674).
bool isTalkResultCode(std::int32_t code);

}  // namespace drav
