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

// Loads a sprite by asset path without extension ("Background/bg_01" finds .svg or .png). Pictures of one
// folder that are small enough share atlas pages. Missing or undecodable: nullptr and one log line.
SpriteRef loadSprite(std::string_view path);
// A sprite of a picture made in code (its own texture).
SpriteRef makeSprite(std::string name, Bitmap image);
// Drops the cache and the atlas pages (tests).
void clearSpriteCache();
// Atlas pages created so far (each is one texture).
size_t spriteAtlasPageCount();

} // namespace engine
