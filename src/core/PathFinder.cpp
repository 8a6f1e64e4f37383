#include "core/PathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace drav {

namespace {

// The eight steps in the order a cell's neighbours are looked at: the four
// straight ones first, then the diagonals. Among paths of equal cost this
// order decides which one is found.
constexpr int kStepX[8] = {0, 1, -1, 0, 1, 1, -1, -1};
constexpr int kStepY[8] = {-1, 0, 0, 1, -1, 1, 1, -1};

// Slack around the start and goal when the window of dense slots is sized,
// extra room added whenever it grows, and the most cells it may hold (8 MiB).
constexpr std::int64_t kWindowMargin = 16;
constexpr std::int64_t kWindowPad = 32;
constexpr std::int64_t kMaxWindowCells = std::int64_t(1) << 20;
constexpr std::size_t kFirstHashSize = 256;

constexpr std::int64_t kMinCoord = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxCoord = std::numeric_limits<std::int32_t>::max();

// Half-open box in 64-bit coordinates, so padding never overflows.
struct Box {
    std::int64_t x0, y0, x1, y1;
    // Saturates: a box too large for a window never needs its exact area.
    std::int64_t area() const {
        const std::int64_t w = x1 - x0, h = y1 - y0;
        if (w > kMaxWindowCells || h > kMaxWindowCells) return std::numeric_limits<std::int64_t>::max();
        return w * h;
    }
    bool contains(const Box& o) const { return x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1; }
    Box unite(const Box& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    Box padded(std::int64_t p) const {
        return {std::max(x0 - p, kMinCoord), std::max(y0 - p, kMinCoord), std::min(x1 + p, kMaxCoord + 1),
                std::min(y1 + p, kMaxCoord + 1)};
    }
};

Box boxOf(const Rect& r) { return {r.x, r.y, std::int64_t(r.x) + r.w, std::int64_t(r.y) + r.h}; }

std::size_t hashIndex(std::uint64_t key, std::size_t mask) {
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return std::size_t(h) & mask;
}

}  // namespace

PathFinder::PathFinder(CostFunction cost) : cost_(std::move(cost)) {}

void PathFinder::setCostFunction(CostFunction cost) { cost_ = std::move(cost); }

float PathFinder::heuristic(std::int32_t x, std::int32_t y) const {
    // Chebyshev distance: a diagonal step costs as much as a straight one.
    const std::int64_t dx = std::abs(std::int64_t(x) - goal_.x);
    const std::int64_t dy = std::abs(std::int64_t(y) - goal_.y);
    return float(std::max(dx, dy));
}

void PathFinder::beginSearch(const IntVector2& start, const IntVector2& goal) {
    ++generation_;
    if (generation_ == 0) {
        // The stamps wrapped: forget every old one so none can look current.
        for (Slot& s : windowSlots_) s.stamp = 0;
        for (HashSlot& s : hash_) s.stamp = 0;
        generation_ = 1;
    }
    nodes_.clear();
    heap_.clear();
    hasBest_ = false;
    hashCount_ = 0;
    expansions_ = 0;
    goal_ = goal;

    // The window of dense slots must hold the start, the goal and some room
    // around them, plus whatever the last search had to put in the hash.
    const Box core = Box{std::min<std::int64_t>(start.x, goal.x), std::min<std::int64_t>(start.y, goal.y),
                         std::max<std::int64_t>(start.x, goal.x) + 1, std::max<std::int64_t>(start.y, goal.y) + 1}
                         .padded(kWindowMargin);
    Box needed = core;
    if (spilled_) {
        const Box spill{spillMinX_, spillMinY_, std::int64_t(spillMaxX_) + 1, std::int64_t(spillMaxY_) + 1};
        const Box wider = needed.unite(spill);
        if (wider.area() <= kMaxWindowCells) needed = wider;
        spilled_ = false;
    }
    const bool haveWindow = !windowSlots_.empty();
    const Box current = boxOf(window_);
    if (haveWindow && current.contains(needed)) return;

    // Grow with some room to spare, so a run of searches over one map settles
    // on one window after a few searches.
    Box want = (haveWindow ? current.unite(needed) : needed).padded(kWindowPad);
    if (want.area() > kMaxWindowCells) {
        // Too large to grow: keep the window while it still holds the start
        // and the goal (the hash takes the rest), rather than trading one big
        // window for another on every search.
        if (haveWindow && current.contains(core)) return;
        want = needed.padded(kWindowPad);
        if (want.area() > kMaxWindowCells) want = core;
        if (want.area() > kMaxWindowCells) {
            // Start and goal far apart: a square around the start.
            const std::int64_t half = 512;
            want = Box{start.x - half, start.y - half, std::int64_t(start.x) + half, std::int64_t(start.y) + half}
                       .padded(0);  // clamps to the coordinate range
        }
    }
    window_ = Rect(std::int32_t(want.x0), std::int32_t(want.y0), std::int32_t(want.x1 - want.x0),
                   std::int32_t(want.y1 - want.y0));
    windowSlots_.assign(std::size_t(want.area()), Slot{0, kUnknownCell});
}

std::uint32_t& PathFinder::slotFor(std::int32_t x, std::int32_t y) {
    // Unsigned differences put every cell left of or above the window out of
    // range too, so one comparison per axis decides.
    const std::uint32_t ux = std::uint32_t(x) - std::uint32_t(window_.x);
    const std::uint32_t uy = std::uint32_t(y) - std::uint32_t(window_.y);
    if (ux < std::uint32_t(window_.w) && uy < std::uint32_t(window_.h)) {
        Slot& s = windowSlots_[std::size_t(uy) * std::uint32_t(window_.w) + ux];
        if (s.stamp != generation_) {
            s.stamp = generation_;
            s.node = kUnknownCell;
        }
        return s.node;
    }
    return hashSlotFor(x, y);
}

std::uint32_t& PathFinder::hashSlotFor(std::int32_t x, std::int32_t y) {
    if ((std::size_t(hashCount_) + 1) * 2 > hash_.size()) growHash();
    const std::uint64_t key = (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y);
    const std::size_t mask = hash_.size() - 1;
    for (std::size_t i = hashIndex(key, mask);; i = (i + 1) & mask) {
        HashSlot& s = hash_[i];
        if (s.stamp != generation_) {
            s = HashSlot{key, generation_, kUnknownCell};
            ++hashCount_;
            if (!spilled_) {
                spilled_ = true;
                spillMinX_ = spillMaxX_ = x;
                spillMinY_ = spillMaxY_ = y;
            } else {
                spillMinX_ = std::min(spillMinX_, x);
                spillMaxX_ = std::max(spillMaxX_, x);
                spillMinY_ = std::min(spillMinY_, y);
                spillMaxY_ = std::max(spillMaxY_, y);
            }
            return s.node;
        }
        if (s.key == key) return s.node;
    }
}

void PathFinder::growHash() {
    std::vector<HashSlot> old;
    old.swap(hash_);
    hash_.assign(std::max(kFirstHashSize, old.size() * 2), HashSlot{0, 0, kUnknownCell});
    const std::size_t mask = hash_.size() - 1;
    for (const HashSlot& s : old) {
        if (s.stamp != generation_) continue;
        std::size_t i = hashIndex(s.key, mask);
        while (hash_[i].stamp == generation_) i = (i + 1) & mask;
        hash_[i] = s;
    }
}

std::uint32_t PathFinder::newNode(std::int32_t x, std::int32_t y) {
    nodes_.push_back(Node{x, y, FLT_MAX, FLT_MAX, 0, 0.0f, false});
    return std::uint32_t(nodes_.size() - 1);
}

namespace {

// A float as an unsigned number with the same order.
inline std::uint32_t orderedBits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

}  // namespace

// Heap order: smallest f first; among equal f the node furthest from the
// start (likely the nearer to the goal), then the node found first, so ties
// follow the neighbour order and searches are repeatable. f and g are packed
// into one key so most comparisons are a single one.
PathFinder::HeapEntry PathFinder::makeEntry(float f, float g, std::uint32_t node) {
    return HeapEntry{(std::uint64_t(orderedBits(f)) << 32) | std::uint64_t(~orderedBits(g)), node, g};
}

inline bool PathFinder::comesBefore(const HeapEntry& a, const HeapEntry& b) {
    return a.key < b.key || (a.key == b.key && a.node < b.node);
}

inline bool PathFinder::liveEntry(const HeapEntry& e) const {
    const Node& n = nodes_[e.node];
    return !n.closed && n.g == e.g;
}

inline void PathFinder::heapPush(const HeapEntry& e) {
    std::size_t i = heap_.size();
    heap_.push_back(e);
    HeapEntry* h = heap_.data();
    while (i > 0) {
        const std::size_t parent = (i - 1) / 2;
        if (!comesBefore(e, h[parent])) break;
        h[i] = h[parent];
        i = parent;
    }
    h[i] = e;
}

inline void PathFinder::heapPop() {
    const HeapEntry last = heap_.back();
    heap_.pop_back();
    const std::size_t n = heap_.size();
    if (n == 0) return;
    HeapEntry* h = heap_.data();
    std::size_t i = 0;
    for (;;) {
        std::size_t child = 2 * i + 1;
        if (child >= n) break;
        if (child + 1 < n && comesBefore(h[child + 1], h[child])) ++child;
        if (!comesBefore(h[child], last)) break;
        h[i] = h[child];
        i = child;
    }
    h[i] = last;
}

// The open list is the heap plus one entry held beside it: the best entry
// pushed since the last pop, unless something in the heap beat it. Along a
// straight run the child just pushed is the next to be expanded, and then it
// never enters the heap at all. The order of popping is the heap order all
// the same.
inline void PathFinder::pushEntry(const HeapEntry& e) {
    if (!hasBest_) {
        best_ = e;
        hasBest_ = true;
    } else if (comesBefore(e, best_)) {
        heapPush(best_);
        best_ = e;
    } else {
        heapPush(e);
    }
}

inline bool PathFinder::bestIsTop() const { return hasBest_ && (heap_.empty() || comesBefore(best_, heap_.front())); }

inline const PathFinder::HeapEntry& PathFinder::topEntry() const { return bestIsTop() ? best_ : heap_.front(); }

inline void PathFinder::popEntry() {
    if (bestIsTop())
        hasBest_ = false;
    else
        heapPop();
}

bool PathFinder::findPath(const IntVector2& start, const IntVector2& goal, Path& path, std::uint32_t maxExpansions) {
    path.start = start;
    path.goal = goal;
    path.cells.clear();
    expansions_ = 0;
    if (start == goal) return true;

    beginSearch(start, goal);
    {
        const std::uint32_t s = newNode(start.x, start.y);
        slotFor(start.x, start.y) = s + 1;
        nodes_[s].g = 0.0f;
        nodes_[s].f = heuristic(start.x, start.y);
        pushEntry(makeEntry(nodes_[s].f, 0.0f, s));
    }

    // Cells at least one away from the window's edge, whose neighbours all
    // have slots in it.
    const std::uint32_t innerW = window_.w > 2 ? std::uint32_t(window_.w) - 2 : 0;
    const std::uint32_t innerH = window_.h > 2 ? std::uint32_t(window_.h) - 2 : 0;
    for (;;) {
        while (openNotEmpty() && !liveEntry(topEntry())) popEntry();
        if (!openNotEmpty()) {
            backTrace(nearestClosedNode(), path);
            return false;
        }
        if (expansions_ >= maxExpansions) {
            backTrace(nearestOpenNode(), path);
            return false;
        }
        ++expansions_;
        const std::uint32_t current = topEntry().node;
        popEntry();
        // Copies: creating nodes below may move the node storage.
        Node& cur = nodes_[current];
        const std::int32_t cx = cur.x;
        const std::int32_t cy = cur.y;
        const float cg = cur.g;
        if (cx == goal.x && cy == goal.y) {
            backTrace(current, path);
            return true;
        }
        cur.closed = true;

        // One neighbour: skip it when closed or impassable, else give it a
        // node or a cheaper route.
        auto visit = [&](std::uint32_t& slot, std::int32_t nx, std::int32_t ny) {
            const std::uint32_t known = slot;
            if (known & kClosedBit) return;  // closed, or found impassable
            std::uint32_t n;
            float g;
            if (known == kUnknownCell) {
                const float c = cost_(IntVector2(nx, ny));
                // Anything not below the impassable mark (NaN and infinity
                // too) closes the cell; remember that for this search.
                if (!(c < kImpassable)) {
                    slot = kImpassableCell;
                    return;
                }
                n = std::uint32_t(nodes_.size());
                slot = n + 1;
                // Only the cost of the entered cell counts, so a diagonal
                // step costs the same as a straight one.
                g = cg + c;
                nodes_.push_back(Node{nx, ny, g + heuristic(nx, ny), g, current, c, false});
            } else {
                n = known - 1;
                Node& node = nodes_[n];
                g = cg + node.cost;
                if (!(g < node.g)) return;
                node.parent = current;
                node.g = g;
                node.f = g + heuristic(nx, ny);
            }
            pushEntry(makeEntry(nodes_[n].f, g, n));
        };

        const std::uint32_t ux = std::uint32_t(cx) - std::uint32_t(window_.x);
        const std::uint32_t uy = std::uint32_t(cy) - std::uint32_t(window_.y);
        if (ux - 1 < innerW && uy - 1 < innerH) {
            // All eight neighbours lie in the window: step between slots.
            Slot* centre = &windowSlots_[std::size_t(uy) * std::uint32_t(window_.w) + ux];
            centre->node |= kClosedBit;
            const std::ptrdiff_t row = window_.w;
            for (int k = 0; k < 8; ++k) {
                Slot& s = centre[kStepY[k] * row + kStepX[k]];
                if (s.stamp != generation_) {
                    s.stamp = generation_;
                    s.node = kUnknownCell;
                }
                visit(s.node, cx + kStepX[k], cy + kStepY[k]);
            }
            continue;
        }
        slotFor(cx, cy) |= kClosedBit;
        const bool atCoordinateLimit = cx == kMinCoord || cx == kMaxCoord || cy == kMinCoord || cy == kMaxCoord;
        for (int k = 0; k < 8; ++k) {
            if (atCoordinateLimit) {
                const std::int64_t ex = std::int64_t(cx) + kStepX[k];
                const std::int64_t ey = std::int64_t(cy) + kStepY[k];
                if (ex < kMinCoord || ex > kMaxCoord || ey < kMinCoord || ey > kMaxCoord) continue;
            }
            const std::int32_t nx = cx + kStepX[k];
            const std::int32_t ny = cy + kStepY[k];
            visit(slotFor(nx, ny), nx, ny);
        }
    }
}

std::uint32_t PathFinder::nearestClosedNode() const {
    // Equally near cells are taken in the order of the closed set: cells of
    // the square 0..127 row by row first, then the others in the order they
    // were found.
    std::uint32_t best = 0;
    double bestDist = std::numeric_limits<double>::infinity();
    std::int64_t bestOrder = std::numeric_limits<std::int64_t>::max();
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        if (!n.closed) continue;
        const double dx = double(std::int64_t(n.x) - goal_.x);
        const double dy = double(std::int64_t(n.y) - goal_.y);
        const double d = dx * dx + dy * dy;
        const bool inSquare = n.x >= 0 && n.x < 128 && n.y >= 0 && n.y < 128;
        const std::int64_t order = inSquare ? std::int64_t(n.y) * 128 + n.x : (std::int64_t(1) << 32) + i;
        if (d < bestDist || (d == bestDist && order < bestOrder)) {
            best = i;
            bestDist = d;
            bestOrder = order;
        }
    }
    return best;
}

std::uint32_t PathFinder::nearestOpenNode() const {
    std::uint32_t nearest = 0;
    double bestDist = std::numeric_limits<double>::infinity();
    // The entry beside the heap counts as the first of the list.
    auto consider = [&](const HeapEntry& e) {
        if (!liveEntry(e)) return;
        const Node& n = nodes_[e.node];
        const double dx = double(std::int64_t(n.x) - goal_.x);
        const double dy = double(std::int64_t(n.y) - goal_.y);
        const double d = dx * dx + dy * dy;
        if (d < bestDist) {
            nearest = e.node;
            bestDist = d;
        }
    };
    if (hasBest_) consider(best_);
    for (const HeapEntry& e : heap_) consider(e);
    return nearest;
}

void PathFinder::backTrace(std::uint32_t node, Path& path) const {
    // Node 0 is the start, which the path leaves out.
    while (node != 0) {
        const Node& n = nodes_[node];
        path.cells.emplace_back(n.x, n.y);
        node = n.parent;
    }
}

}  // namespace drav
