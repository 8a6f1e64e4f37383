// A* and line of sight on the grids the game searches most: 54 x 54 battle
// grids and a 256 x 256 map, a quarter of the cells walls, fixed seeds.
// Our A* runs next to Boost.Graph's astar_search on the same grids and the
// same start and goal pairs in the same run; every pair is checked to give
// paths of the same length before anything is timed.
#include <benchmark/benchmark.h>

// Boost.Graph's adjacency lists trip a false uninitialised-use warning once
// inlined, and the counting operator new below pairs malloc with free in a
// way the mismatch warning cannot follow.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

#include "core/LineOfSight.h"
#include "core/PathFinder.h"

// Every allocation of the process is counted, so a benchmark can report how
// many its searches make once warmed up.
namespace {
std::size_t gAllocations = 0;
}
void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using drav::IntVector2;

struct Grid {
    int w = 0, h = 0;
    std::vector<std::uint8_t> wall;
    bool open(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && !wall[std::size_t(y) * w + x]; }
};

std::uint64_t nextRandom(std::uint64_t& s) {  // xorshift64*, the same on every platform
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1Dull;
}

Grid makeGrid(int w, int h, std::uint64_t seed) {
    Grid g;
    g.w = w;
    g.h = h;
    g.wall.resize(std::size_t(w) * h);
    std::uint64_t s = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& c : g.wall) c = nextRandom(s) % 4 == 0;
    return g;
}

// Start and goal pairs on open cells of one 8-connected region, so every
// search reaches its goal.
std::vector<std::pair<IntVector2, IntVector2>> makePairs(const Grid& g, std::uint64_t seed, int count) {
    std::vector<int> region(g.wall.size(), -1);
    int regions = 0;
    for (int i = 0; i < int(g.wall.size()); ++i) {
        if (g.wall[i] || region[i] >= 0) continue;
        std::deque<int> todo{i};
        region[i] = regions;
        while (!todo.empty()) {
            const int c = todo.front();
            todo.pop_front();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = c % g.w + dx, y = c / g.w + dy;
                    if (!g.open(x, y) || region[y * g.w + x] >= 0) continue;
                    region[y * g.w + x] = regions;
                    todo.push_back(y * g.w + x);
                }
        }
        ++regions;
    }
    std::uint64_t s = seed + 7;
    std::vector<std::pair<IntVector2, IntVector2>> pairs;
    while (int(pairs.size()) < count) {
        const int a = int(nextRandom(s) % g.wall.size()), b = int(nextRandom(s) % g.wall.size());
        if (a == b || g.wall[a] || g.wall[b] || region[a] != region[b]) continue;
        pairs.push_back({{a % g.w, a / g.w}, {b % g.w, b / g.w}});
    }
    return pairs;
}

// --- Boost.Graph: the same grid as an explicit graph, built before timing ---

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

BoostGraph makeBoostGraph(const Grid& g) {
    BoostGraph graph(g.wall.size());
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            if (!g.open(x, y)) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && g.open(x + dx, y + dy))  // the cost of the entered cell: 1
                        boost::add_edge(Vertex(y * g.w + x), Vertex((y + dy) * g.w + x + dx), 1.0f, graph);
        }
    return graph;
}

struct Chebyshev : boost::astar_heuristic<BoostGraph, float> {
    int w, gx, gy;
    Chebyshev(int w_, IntVector2 goal) : w(w_), gx(goal.x), gy(goal.y) {}
    float operator()(Vertex v) const {
        return float(std::max(std::abs(int(v) % w - gx), std::abs(int(v) / w - gy)));
    }
};

struct GoalReached {};
struct StopAtGoal : boost::default_astar_visitor {
    Vertex goal;
    explicit StopAtGoal(Vertex g) : goal(g) {}
    void examine_vertex(Vertex u, const BoostGraph&) const {
        if (u == goal) throw GoalReached{};
    }
};

// Property maps allocated once, as a caller that searches often would.
struct BoostSearch {
    const Grid* grid;
    BoostGraph graph;
    std::vector<Vertex> pred;
    std::vector<float> dist, rank;
    std::vector<boost::default_color_type> color;
    std::vector<IntVector2> path;

    explicit BoostSearch(const Grid& g)
        : grid(&g), graph(makeBoostGraph(g)), pred(g.wall.size()), dist(g.wall.size()), rank(g.wall.size()),
          color(g.wall.size()) {}

    bool run(IntVector2 start, IntVector2 goal) {
        const Vertex s = Vertex(start.y * grid->w + start.x), t = Vertex(goal.y * grid->w + goal.x);
        path.clear();
        try {
            boost::astar_search(graph, s, Chebyshev(grid->w, goal),
                                boost::visitor(StopAtGoal(t))
                                    .predecessor_map(boost::make_iterator_property_map(
                                        pred.begin(), boost::get(boost::vertex_index, graph)))
                                    .distance_map(boost::make_iterator_property_map(
                                        dist.begin(), boost::get(boost::vertex_index, graph)))
                                    .rank_map(boost::make_iterator_property_map(
                                        rank.begin(), boost::get(boost::vertex_index, graph)))
                                    .color_map(boost::make_iterator_property_map(
                                        color.begin(), boost::get(boost::vertex_index, graph))));
        } catch (const GoalReached&) {
            for (Vertex v = t; v != s; v = pred[v]) path.emplace_back(int(v) % grid->w, int(v) / grid->w);
            return true;
        }
        return false;
    }
};

// --- the data sets ---

struct DataSet {
    std::vector<Grid> grids;
    std::vector<std::vector<std::pair<IntVector2, IntVector2>>> pairs;  // per grid
};

const DataSet& battleGrids() {
    static const DataSet set = [] {
        DataSet d;
        for (std::uint64_t seed = 1; seed <= 8; ++seed) {
            d.grids.push_back(makeGrid(54, 54, seed));
            d.pairs.push_back(makePairs(d.grids.back(), seed, 32));
        }
        return d;
    }();
    return set;
}

const DataSet& largeMap() {
    static const DataSet set = [] {
        DataSet d;
        d.grids.push_back(makeGrid(256, 256, 99));
        d.pairs.push_back(makePairs(d.grids.back(), 99, 64));
        return d;
    }();
    return set;
}

const DataSet& dataSet(int which) { return which == 54 ? battleGrids() : largeMap(); }

// Our finder over whichever grid is current.
struct OurSearch {
    const Grid* current = nullptr;
    drav::PathFinder finder;
    drav::PathFinder::Path path;
    OurSearch()
        : finder([this](const IntVector2& c) {
              return current->open(c.x, c.y) ? 1.0f : drav::PathFinder::kImpassable;
          }) {}
    bool run(const Grid& g, IntVector2 start, IntVector2 goal) {
        current = &g;
        return finder.findPath(start, goal, path, 0xFFFFFFFFu);
    }
};

// Both implementations must agree on every pair before their speed means
// anything: both reach the goal, by paths of the same length.
bool checkAgreement(const DataSet& d) {
    OurSearch ours;
    for (std::size_t i = 0; i < d.grids.size(); ++i) {
        BoostSearch boost(d.grids[i]);
        for (auto [s, t] : d.pairs[i]) {
            const bool a = ours.run(d.grids[i], s, t), b = boost.run(s, t);
            if (!a || !b || ours.path.cells.size() != boost.path.size()) {
                std::fprintf(stderr, "disagreement on (%d,%d)->(%d,%d): ours %d/%zu, Boost %d/%zu\n", s.x, s.y, t.x,
                             t.y, a, ours.path.cells.size(), b, boost.path.size());
                return false;
            }
        }
    }
    return true;
}

void BM_AStarOurs(benchmark::State& state) {
    const DataSet& d = dataSet(int(state.range(0)));
    if (!checkAgreement(d)) {
        state.SkipWithError("results differ from Boost");
        return;
    }
    OurSearch ours;
    // Warm up: one pass over every pair sizes the buffers.
    for (std::size_t g = 0; g < d.grids.size(); ++g)
        for (auto [s, t] : d.pairs[g]) ours.run(d.grids[g], s, t);
    std::size_t g = 0, p = 0, steps = 0, expanded = 0;
    const std::size_t allocationsBefore = gAllocations;
    for (auto _ : state) {
        const auto [s, t] = d.pairs[g][p];
        benchmark::DoNotOptimize(ours.run(d.grids[g], s, t));
        steps += ours.path.cells.size();
        expanded += ours.finder.expansions();
        if (++p == d.pairs[g].size()) p = 0, g = (g + 1) % d.grids.size();
    }
    const double n = double(state.iterations());
    state.counters["allocs/search"] = double(gAllocations - allocationsBefore) / n;
    state.counters["steps"] = double(steps) / n;
    state.counters["expanded"] = double(expanded) / n;
}

void BM_AStarBoost(benchmark::State& state) {
    const DataSet& d = dataSet(int(state.range(0)));
    std::vector<BoostSearch> searches;
    for (const Grid& grid : d.grids) searches.emplace_back(grid);
    std::size_t g = 0, p = 0, steps = 0;
    const std::size_t allocationsBefore = gAllocations;
    for (auto _ : state) {
        const auto [s, t] = d.pairs[g][p];
        benchmark::DoNotOptimize(searches[g].run(s, t));
        steps += searches[g].path.size();
        if (++p == d.pairs[g].size()) p = 0, g = (g + 1) % d.grids.size();
    }
    const double n = double(state.iterations());
    state.counters["allocs/search"] = double(gAllocations - allocationsBefore) / n;
    state.counters["steps"] = double(steps) / n;
}

BENCHMARK(BM_AStarOurs)->Arg(54)->Arg(256)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_AStarBoost)->Arg(54)->Arg(256)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// --- line of sight over the battle grid ---

// The whole visible area from one centre, as the battle vision and the
// level's field of view ask for it; centres cycle over the open cells.
void BM_FieldOfViewSweep(benchmark::State& state) {
    const Grid& grid = battleGrids().grids[0];
    drav::LineOfSight los({0, 0, grid.w, grid.h},
                          [&grid](const IntVector2& c) { return !grid.open(c.x, c.y); });
    std::vector<IntVector2> centres;
    for (int y = 0; y < grid.h; ++y)
        for (int x = 0; x < grid.w; ++x)
            if (grid.open(x, y)) centres.emplace_back(x, y);
    std::size_t i = 0, visible = 0;
    const drav::LineOfSight::Visitor count = [&visible](const IntVector2&) { ++visible; };
    for (auto _ : state) {
        los.computeVisibleAround(centres[i], 54, count);
        i = (i + 1) % centres.size();
    }
    state.counters["visible"] = double(visible) / double(state.iterations());
}
BENCHMARK(BM_FieldOfViewSweep)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Single questions between random cells with the cache cleared each time, as
// the scripts' line-of-sight test asks them.
void BM_LineOfSightQuery(benchmark::State& state) {
    const Grid& grid = battleGrids().grids[0];
    drav::LineOfSight los({0, 0, grid.w, grid.h},
                          [&grid](const IntVector2& c) { return !grid.open(c.x, c.y); });
    const auto& pairs = battleGrids().pairs[0];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(los.isVisible(pairs[i].first, pairs[i].second, true));
        i = (i + 1) % pairs.size();
    }
}
BENCHMARK(BM_LineOfSightQuery)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
