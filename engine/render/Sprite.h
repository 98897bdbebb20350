#pragma once
#include "engine/render/Bitmap.h"
#include "engine/render/Geometry.h"
#include "engine/render/Texture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A picture to draw: a region of a texture (often an atlas page), its size in reference pixels and pivot.
struct Sprite {
    std::string name; // asset path
    TextureId texture = 0;
    RectF uv{0, 0, 1, 1};
    float width = 0, height = 0; // reference pixels (100 per world unit)
    Point2 pivot{0.5f, 0.5f};    // 0..1 from the left and the top
};
using SpriteRef = std::shared_ptr<const Sprite>;

// Reference pixels per world unit for sprites drawn in the world.
inline constexpr float kPixelsPerUnit = 100.0f;

// Decodes picture files; the platform provides the real one (SDL2_image: PNG and SVG).
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes the file rasterised at `scale` times its natural size (vector files are drawn at that size).
    // naturalWidth/Height receive the size at scale 1. False and a reason on failure.
    virtual bool decode(const std::filesystem::path& file, float scale, Bitmap& out, int& naturalWidth,
                        int& naturalHeight, std::string& error) = 0;
};
ImageDecoder* imageDecoder();
void setImageDecoder(ImageDecoder* decoder);

// Pictures are rasterised at this multiple of their natural size (window pixels per reference pixel).
void setSpriteRasterScale(float scale);
float spriteRasterScale();

// While on, loadSprite finds the file but decodes nothing: the sprite is filled in (size, texture) by
// realizeDeferredSprites(), which the scene renderer calls before it draws. A run that never draws then
// never decodes a picture. A picture that fails to decode then stays empty (drawn as nothing).
void setSpriteDecodingDeferred(bool on);
bool spriteDecodingDeferred();
// Decodes every sprite loaded while decoding was deferred (cheap when there is none).
void realizeDeferredSprites();

// Loads a sprite by asset path without extension ("Background/bg_01" finds .svg or .png). Pictures of one
// folder that are small enough share atlas pages. Missing or undecodable: nullptr and one log line.
SpriteRef loadSprite(std::string_view path);
// A sprite of a picture made in code (its own texture).
SpriteRef makeSprite(std::string name, Bitmap image);
// Drops the cache and the atlas pages (tests).
void clearSpriteCache();
// Counts the drops of the cache (starts at 1), so holders of looked-up sprites know when to look again.
uint64_t spriteCacheGeneration();

// A sprite named by asset path, looked up once and kept: templates and animation frames hold these so a
// spawn or a frame change neither builds a key nor searches the cache. Looked up again after the cache
// is dropped.
class SpriteSlot {
public:
    SpriteSlot() = default;
    explicit SpriteSlot(std::string path) : m_path(std::move(path)) {}
    const std::string& path() const { return m_path; }
    // Loads on first use (see loadSprite); null for a missing picture.
    const SpriteRef& get() const {
        if (m_generation != spriteCacheGeneration()) resolve();
        return m_sprite;
    }

private:
    void resolve() const;
    std::string m_path;
    mutable SpriteRef m_sprite;
    mutable uint64_t m_generation = 0;
};
// Atlas pages created so far (each is one texture).
size_t spriteAtlasPageCount();
// Crops every atlas page to the part in use and closes it (pictures loaded later start new pages), so a
// folder's last, half-filled page does not keep its empty rest. Called once the loading is over.
void trimSpriteAtlases();

} // namespace engine
