#pragma once
// A* search over a grid whose cells are entered in eight directions, with a
// cost per entered cell supplied by the owner. Enemy groups, fighters and the
// click-to-move of the battle screen each own one finder with their own cost
// function, and search many times per turn: a finder keeps every buffer from
// one search to the next, so once warmed up a search allocates nothing and its
// cost grows with the cells it visits, not with the size of the map.
#include <cfloat>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class PathFinder {
public:
    // The cost of entering a cell; kImpassable (the largest float) closes it.
    // NaN and +infinity are treated as impassable too. The map is taken to
    // stand still during a search: each cell's cost is asked once per search.
    using CostFunction = std::function<float(const IntVector2&)>;
    static constexpr float kImpassable = FLT_MAX;

    struct Path {
        IntVector2 start;
        IntVector2 goal;
        // End first: element 0 is the last cell of the path (the goal when it
        // was reached), the last element is the cell next to the start. The
        // start cell itself is not included.
        std::vector<IntVector2> cells;
    };

    explicit PathFinder(CostFunction cost);

    void setCostFunction(CostFunction cost);

    // True when the goal was reached within maxExpansions expanded cells. The
    // path is filled either way: without the goal it leads to the explored cell
    // nearest the goal (the nearest open cell when the limit stopped the search).
    bool findPath(const IntVector2& start, const IntVector2& goal, Path& path, std::uint32_t maxExpansions);

    // Cells expanded by the last search (each counts against the limit).
    std::uint32_t expansions() const { return expansions_; }

private:
    struct Node {
        std::int32_t x, y;
        float f;  // g + heuristic
        float g;  // cost from the start
        std::uint32_t parent;  // index of the node this one was reached from
        float cost;  // of entering this cell
        bool closed;
    };
    // An entry of the open heap. A node whose cost fell is pushed again rather
    // than moved, so an entry is live only while its g is the node's g and the
    // node is not closed yet.
    struct HeapEntry {
        std::uint64_t key;  // f, then g descending, as one ordered number
        std::uint32_t node;
        float g;
    };
    // What a search knows of a cell: nothing yet, impassable, or node index
    // + 1 with the closed bit set once the node is expanded. A cell's slot
    // belongs to the current search only when its stamp is the current
    // generation, so nothing is cleared between searches.
    static constexpr std::uint32_t kUnknownCell = 0;
    static constexpr std::uint32_t kClosedBit = 0x80000000u;
    static constexpr std::uint32_t kImpassableCell = 0xFFFFFFFFu;
    struct Slot {
        std::uint32_t stamp;
        std::uint32_t node;
    };
    struct HashSlot {
        std::uint64_t key;
        std::uint32_t stamp;
        std::uint32_t node;
    };

    void beginSearch(const IntVector2& start, const IntVector2& goal);
    std::uint32_t& slotFor(std::int32_t x, std::int32_t y);
    std::uint32_t& hashSlotFor(std::int32_t x, std::int32_t y);
    void growHash();
    std::uint32_t newNode(std::int32_t x, std::int32_t y);
    float heuristic(std::int32_t x, std::int32_t y) const;

    static HeapEntry makeEntry(float f, float g, std::uint32_t node);
    static bool comesBefore(const HeapEntry& a, const HeapEntry& b);
    bool liveEntry(const HeapEntry& e) const;
    void heapPush(const HeapEntry& e);
    void heapPop();
    void pushEntry(const HeapEntry& e);
    bool bestIsTop() const;
    const HeapEntry& topEntry() const;
    void popEntry();
    bool openNotEmpty() const { return hasBest_ || !heap_.empty(); }

    std::uint32_t nearestClosedNode() const;
    std::uint32_t nearestOpenNode() const;
    void backTrace(std::uint32_t node, Path& path) const;

    CostFunction cost_;
    IntVector2 goal_;
    std::uint32_t expansions_ = 0;
    std::uint32_t generation_ = 0;

    std::vector<Node> nodes_;
    std::vector<HeapEntry> heap_;
    HeapEntry best_{};
    bool hasBest_ = false;

    // A dense window of slots where searches happen; it grows to cover the
    // area searches actually touch. Cells outside it go to the hash table.
    Rect window_;
    std::vector<Slot> windowSlots_;

    std::vector<HashSlot> hash_;
    std::uint32_t hashCount_ = 0;
    // Cells the hash had to take in the last search, so the next search can
    // widen the window to cover them.
    bool spilled_ = false;
    std::int32_t spillMinX_ = 0, spillMinY_ = 0, spillMaxX_ = 0, spillMaxY_ = 0;
};

}  // namespace drav
