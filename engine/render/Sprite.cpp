#include "engine/render/Sprite.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace engine {

namespace {

ImageDecoder* g_decoder = nullptr;
float g_rasterScale = 1.0f;

// A folder's first page is small; each further one doubles up to the largest, so a folder of a few icons
// costs a megabyte, not sixteen.
constexpr int kAtlasFirstPage = 512;
constexpr int kAtlasLargestPage = 2048;
constexpr int kAtlasMaxSide = 510; // bigger pictures get a texture of their own
constexpr int kAtlasFirstRows = 64;

struct AtlasPage {
    TextureId texture;
    ShelfPacker packer;
    bool closed = false; // cropped to its pictures: nothing more is placed on it
};

struct SpriteCache {
    std::unordered_map<std::string, std::shared_ptr<Sprite>> sprites;
    std::map<std::string, std::vector<AtlasPage>> atlases; // by folder
    size_t pages = 0;

    void clear() {
        for (auto& [folder, pages] : atlases)
            for (AtlasPage& p : pages) TextureStore::instance().release(p.texture);
        atlases.clear();
        for (auto& [name, s] : sprites)
            if (s && s->uv == RectF{0, 0, 1, 1}) TextureStore::instance().release(s->texture);
        sprites.clear();
        pages = 0;
    }
};

SpriteCache& cache() {
    static SpriteCache c;
    return c;
}

// Gives a page a picture of w x h (its pixels kept where both overlap) and moves the coordinates of the
// pictures on it, which are fractions of the page, so they keep their texels.
void resizePage(const AtlasPage& p, int w, int h) {
    TextureStore& store = TextureStore::instance();
    const Bitmap* old = store.image(p.texture);
    if (!old || (old->width == w && old->height == h)) return;
    const int oldW = old->width, oldH = old->height;
    Bitmap resized(w, h);
    for (int y = 0; y < std::min(h, oldH); ++y)
        std::copy_n(&old->at(0, y), std::min(w, oldW), &resized.at(0, y));
    store.update(p.texture, std::move(resized));
    for (auto& [name, sprite] : cache().sprites) {
        if (!sprite || sprite->texture != p.texture) continue;
        RectF& uv = sprite->uv;
        uv = {std::round(uv.x * float(oldW)) / float(w), std::round(uv.y * float(oldH)) / float(h),
              std::round(uv.w * float(oldW)) / float(w), std::round(uv.h * float(oldH)) / float(h)};
    }
}

bool placeInAtlas(const std::string& folder, const Bitmap& img, Sprite& sprite) {
    if (img.width > kAtlasMaxSide || img.height > kAtlasMaxSide) return false;
    auto& pages = cache().atlases[folder];
    int x = 0, y = 0;
    AtlasPage* page = nullptr;
    size_t open = 0;
    for (AtlasPage& p : pages) {
        if (p.closed) continue;
        ++open;
        if (p.packer.pack(img.width + 2, img.height + 2, x, y)) {
            page = &p;
            break;
        }
    }
    if (!page) {
        const int size = std::min(kAtlasLargestPage, kAtlasFirstPage << std::min<size_t>(open, 4));
        // The picture holds the rows in use so far and grows as they do: the part of a page nothing has
        // reached yet takes no memory.
        pages.push_back({TextureStore::instance().create(Bitmap(size, std::min(size, kAtlasFirstRows))),
                         ShelfPacker(size, size, 0)});
        ++cache().pages;
        page = &pages.back();
        if (!page->packer.pack(img.width + 2, img.height + 2, x, y)) return false;
    }
    Bitmap* atlas = TextureStore::instance().mutableImage(page->texture);
    if (y + img.height + 2 > atlas->height) {
        // A quarter more (at least 64 rows): a page holds at most a fifth more rows than it uses.
        resizePage(*page, atlas->width,
                   std::min(page->packer.height(),
                            std::max(atlas->height + std::max(kAtlasFirstRows, atlas->height / 4),
                                     y + img.height + 2)));
        atlas = TextureStore::instance().mutableImage(page->texture);
    }
    // One pixel of transparent border around each picture keeps neighbours from bleeding in.
    atlas->blit(img, x + 1, y + 1);
    TextureStore::instance().touch(page->texture);
    const float w = float(atlas->width), h = float(atlas->height);
    sprite.texture = page->texture;
    sprite.uv = {float(x + 1) / w, float(y + 1) / h, float(img.width) / w, float(img.height) / h};
    return true;
}

bool g_deferDecoding = false;
struct Deferred {
    std::shared_ptr<Sprite> sprite;
    std::filesystem::path file;
};
std::vector<Deferred>& deferred() {
    static std::vector<Deferred> d;
    return d;
}

// Decodes the file into the sprite (size, texture: an atlas place or its own). False and a log line when it
// cannot.
bool decodeInto(Sprite& sprite, const std::filesystem::path& file) {
    if (!g_decoder) {
        logError("cannot load sprite " + sprite.name + ": no picture decoder installed");
        return false;
    }
    Bitmap img;
    int nw = 0, nh = 0;
    std::string error;
    if (!g_decoder->decode(file, g_rasterScale, img, nw, nh, error) || img.empty()) {
        logError("cannot load sprite " + sprite.name + ": " + error);
        return false;
    }
    sprite.width = float(nw);
    sprite.height = float(nh);
    size_t slash = sprite.name.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : sprite.name.substr(0, slash);
    if (!placeInAtlas(folder, img, sprite)) {
        sprite.texture = TextureStore::instance().create(std::move(img));
        sprite.uv = {0, 0, 1, 1};
    }
    return true;
}

} // namespace

ImageDecoder* imageDecoder() {
    return g_decoder;
}
void setImageDecoder(ImageDecoder* decoder) {
    g_decoder = decoder;
}
void setSpriteRasterScale(float scale) {
    g_rasterScale = scale > 0 ? scale : 1.0f;
}
float spriteRasterScale() {
    return g_rasterScale;
}

SpriteRef loadSprite(std::string_view path) {
    SpriteCache& c = cache();
    std::string key(path);
    if (auto it = c.sprites.find(key); it != c.sprites.end()) return it->second;
    std::shared_ptr<Sprite> result;
    auto file = findAssetFile(path, {".svg", ".png"});
    if (!file) {
        logError("missing sprite " + key);
    } else {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = key;
        if (g_deferDecoding) {
            sprite->uv = {0, 0, 0, 0}; // nothing to draw until it is decoded
            deferred().push_back({sprite, *file});
            result = sprite;
        } else if (decodeInto(*sprite, *file)) {
            result = sprite;
        }
    }
    c.sprites.emplace(key, result);
    return result;
}

void setSpriteDecodingDeferred(bool on) {
    g_deferDecoding = on;
}
bool spriteDecodingDeferred() {
    return g_deferDecoding;
}

void realizeDeferredSprites() {
    auto& d = deferred();
    if (d.empty()) return;
    std::vector<Deferred> todo;
    todo.swap(d);
    for (Deferred& e : todo) decodeInto(*e.sprite, e.file); // filled in place: holders see it at once
}

SpriteRef makeSprite(std::string name, Bitmap image) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->width = float(image.width);
    sprite->height = float(image.height);
    sprite->texture = TextureStore::instance().create(std::move(image));
    return sprite;
}

namespace {
uint64_t g_spriteCacheGeneration = 1;
}

void clearSpriteCache() {
    deferred().clear();
    cache().clear();
    ++g_spriteCacheGeneration;
}

uint64_t spriteCacheGeneration() {
    return g_spriteCacheGeneration;
}

void SpriteSlot::resolve() const {
    m_sprite = loadSprite(m_path);
    m_generation = spriteCacheGeneration();
}
size_t spriteAtlasPageCount() {
    return cache().pages;
}

void trimSpriteAtlases() {
    SpriteCache& c = cache();
    TextureStore& store = TextureStore::instance();
    for (auto& [folder, pages] : c.atlases) {
        for (AtlasPage& p : pages) {
            if (p.closed) continue;
            p.closed = true;
            const Bitmap* page = store.image(p.texture);
            if (!page || page->empty()) continue;
            const int pw = page->width, ph = page->height;
            // The pictures on the page with their borders, in texels, tallest first: packed again in
            // that order, the shelves leave less room unused than in the order they were loaded.
            struct Placed {
                Sprite* sprite;
                int x, y, w, h;
            };
            std::vector<Placed> placed;
            for (auto& [name, sprite] : c.sprites) {
                if (!sprite || sprite->texture != p.texture) continue;
                const RectF& uv = sprite->uv;
                placed.push_back({sprite.get(), int(std::lround(uv.x * float(pw))) - 1,
                                  int(std::lround(uv.y * float(ph))) - 1,
                                  int(std::lround(uv.w * float(pw))) + 2,
                                  int(std::lround(uv.h * float(ph))) + 2});
            }
            std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
                return a.h != b.h ? a.h > b.h : a.w > b.w;
            });
            ShelfPacker again(p.packer.width(), p.packer.height(), 0);
            std::vector<std::pair<int, int>> spots(placed.size());
            bool fits = true;
            for (size_t i = 0; i < placed.size() && fits; ++i)
                fits = placed[i].x >= 0 && placed[i].y >= 0 && placed[i].x + placed[i].w <= pw &&
                       placed[i].y + placed[i].h <= ph &&
                       again.pack(placed[i].w, placed[i].h, spots[i].first, spots[i].second);
            const int w = p.packer.usedWidth(), h = p.packer.usedHeight();
            const int rw = again.usedWidth(), rh = again.usedHeight();
            if (!fits || placed.empty() || int64_t(rw) * rh >= int64_t(w) * h) {
                if (w > 0 && h > 0) resizePage(p, w, h); // cropped only
                continue;
            }
            Bitmap packed(rw, rh);
            for (size_t i = 0; i < placed.size(); ++i) {
                const Placed& e = placed[i];
                for (int y = 0; y < e.h; ++y)
                    std::copy_n(&page->at(e.x, e.y + y), e.w,
                                &packed.at(spots[i].first, spots[i].second + y));
                e.sprite->uv = {float(spots[i].first + 1) / float(rw), float(spots[i].second + 1) / float(rh),
                                float(e.w - 2) / float(rw), float(e.h - 2) / float(rh)};
            }
            store.update(p.texture, std::move(packed));
        }
    }
}

} // namespace engine
