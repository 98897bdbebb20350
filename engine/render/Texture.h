#pragma once
#include "engine/render/Bitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Identifies a texture in the TextureStore; 0 is "no texture" (draw with plain colour).
using TextureId = uint32_t;

// Owns the CPU-side pictures of every texture. Render devices read from it (the software renderer
// directly, the SDL device by uploading a texture whenever its version changes).
class TextureStore {
public:
    static TextureStore& instance();

    TextureId create(Bitmap image);
    // Replaces the picture (same id); bumps the version so devices upload it again.
    void update(TextureId id, Bitmap image);
    // Marks a changed region of the picture (the caller edited pixels through mutableImage).
    void touch(TextureId id);
    Bitmap* mutableImage(TextureId id);
    const Bitmap* image(TextureId id) const;
    uint32_t version(TextureId id) const;
    void release(TextureId id);

    // How many textures were ever created (a cached label redrawn must not raise it).
    uint64_t createdCount() const { return m_created; }
    size_t liveCount() const;
    TextureId capacity() const { return TextureId(m_slots.size()); }

private:
    struct Slot {
        std::unique_ptr<Bitmap> image;
        uint32_t version = 0;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(1);
    std::vector<TextureId> m_free;
    uint64_t m_created = 0;
};

} // namespace engine
