#include "views/SavedScreenshots.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <system_error>
#include <thread>

#include "core/Paths.h"
#include "render/Texture.h"
#include "world/SavedGames.h"

namespace drav {

namespace {

SavedScreenshots* gStore = nullptr;

SavedScreenshots::Stamp stampOf(const std::string& path) {
    SavedScreenshots::Stamp stamp;
    std::error_code ec;
    const std::filesystem::path file(path);
    if (!std::filesystem::is_regular_file(file, ec)) return stamp;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return stamp;
    const auto time = std::filesystem::last_write_time(file, ec);
    if (ec) return stamp;
    stamp.size = size;
    stamp.time = time;
    stamp.exists = true;
    return stamp;
}

// A screenshot as it is on disk now. The stamp is taken before the file is read, so a
// file rewritten meanwhile is seen as changed the next time. A broken picture never
// keeps a game from being listed: it is kept as none, with the reason.
SavedScreenshots::Kept decodeScreenshot(const std::string& path) {
    SavedScreenshots::Kept kept;
    kept.stamp = stampOf(path);
    if (!kept.stamp.exists) return kept;
    try {
        std::shared_ptr<Texture> picture = Texture::loadFromFile(path);
        // Linear: the picture is drawn scaled down. The driver gets it before its first
        // draw (uploadSome) or at it.
        picture->setFilter(1);
        kept.picture = std::move(picture);
    } catch (const std::exception& e) {
        kept.error = e.what();
    }
    return kept;
}

// Decodes every file side by side: a few threads take the files in turn. The results
// are in the order of the paths.
std::vector<SavedScreenshots::Kept> decodeAll(const std::vector<std::string>& paths) {
    std::vector<SavedScreenshots::Kept> out(paths.size());
    if (paths.empty()) return out;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>({paths.size(), cores, 4});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++) out[i] = decodeScreenshot(paths[i]);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& h : helpers) h.join();
    return out;
}

}  // namespace

SavedScreenshots* savedScreenshots() { return gStore; }
void installSavedScreenshots(SavedScreenshots* store) { gStore = store; }

std::vector<std::string> listedScreenshotPaths() {
    std::vector<std::string> paths;
    const std::string folder = savePath();
    for (const SavedGameEntry& game : SavedGames(savedGamesListPath()).listing(kListedSaveSlotCount).entries)
        if (game.used()) paths.push_back(saveScreenshotPath(folder, game.slot));
    return paths;
}

SavedScreenshots::~SavedScreenshots() {
    if (pending_.valid()) pending_.wait();
}

bool SavedScreenshots::isCurrent(const std::string& path, const Stamp& now) const {
    const auto it = kept_.find(path);
    return it != kept_.end() && it->second.stamp == now;
}

void SavedScreenshots::collect(bool wait) {
    if (!pending_.valid()) return;
    if (!wait && pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    for (auto& [path, kept] : pending_.get()) {
        ++decoded_;
        kept_[path] = std::move(kept);
    }
}

void SavedScreenshots::prefetch(const std::vector<std::string>& paths) {
    collect(true);
    std::vector<std::string> missing;
    for (const std::string& path : paths)
        if (!isCurrent(path, stampOf(path))) missing.push_back(path);
    if (missing.empty()) return;
    pending_ = std::async(std::launch::async, [missing] {
        std::vector<Kept> decoded = decodeAll(missing);
        std::vector<std::pair<std::string, Kept>> out;
        for (std::size_t i = 0; i < missing.size(); ++i) out.emplace_back(missing[i], std::move(decoded[i]));
        return out;
    });
}

std::size_t SavedScreenshots::uploadSome(std::size_t count) {
    collect(false);
    std::size_t handed = 0;
    for (auto& [path, kept] : kept_) {
        if (handed >= count) break;
        if (!kept.picture || !kept.picture->needsUpload()) continue;
        kept.picture->upload(kept.picture->keepSurface());
        ++handed;
    }
    return handed;
}

std::vector<std::shared_ptr<Texture>> SavedScreenshots::pictures(const std::vector<std::string>& paths) {
    collect(true);
    std::vector<std::string> missing;
    for (const std::string& path : paths)
        if (!isCurrent(path, stampOf(path))) missing.push_back(path);
    std::vector<Kept> decoded = decodeAll(missing);
    for (std::size_t i = 0; i < missing.size(); ++i) {
        ++decoded_;
        kept_[missing[i]] = std::move(decoded[i]);
    }
    // Only what the chooser lists now is kept: a game taken off the list frees its
    // picture.
    const std::set<std::string> listed(paths.begin(), paths.end());
    std::erase_if(kept_, [&](const auto& entry) { return !listed.count(entry.first); });
    std::vector<std::shared_ptr<Texture>> out;
    out.reserve(paths.size());
    for (const std::string& path : paths) {
        const Kept& kept = kept_[path];
        if (!kept.error.empty()) std::fprintf(stderr, "%s\n", kept.error.c_str());
        out.push_back(kept.picture);
    }
    return out;
}

}  // namespace drav
