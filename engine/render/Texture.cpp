/*
 * Keeps pictures in numbered slots: the slot index is the texture id, and a version per slot tells
 * readers that the picture changed. Slot 0 stays empty and stands for no texture. Released ids go
 * on a free list, from which create takes the latest first.
 */
#include "engine/render/Texture.h"

namespace engine {

TextureStore& TextureStore::instance() {
    static TextureStore store;
    return store;
}

TextureId TextureStore::create(Bitmap image) {
    ++m_created;
    TextureId id;
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
    } else {
        id = TextureId(m_slots.size());
        m_slots.emplace_back();
    }
    m_slots[id].image = std::make_unique<Bitmap>(std::move(image));
    // The count carries on when an id is reused: the first create gives 1, release 2, the next
    // create 3, so the new picture can be told from the old.
    ++m_slots[id].version;
    return id;
}

void TextureStore::update(TextureId id, Bitmap image) {
    if (id == 0 || id >= m_slots.size() || !m_slots[id].image) return;
    *m_slots[id].image = std::move(image);
    ++m_slots[id].version;
}

void TextureStore::touch(TextureId id) {
    if (id != 0 && id < m_slots.size()) ++m_slots[id].version;
}

Bitmap* TextureStore::mutableImage(TextureId id) {
    return id != 0 && id < m_slots.size() ? m_slots[id].image.get() : nullptr;
}

const Bitmap* TextureStore::image(TextureId id) const {
    return id != 0 && id < m_slots.size() ? m_slots[id].image.get() : nullptr;
}

uint32_t TextureStore::version(TextureId id) const {
    return id < m_slots.size() ? m_slots[id].version : 0;
}

void TextureStore::release(TextureId id) {
    if (id == 0 || id >= m_slots.size() || !m_slots[id].image) return;
    m_slots[id].image.reset();
    ++m_slots[id].version;
    m_free.push_back(id);
}

size_t TextureStore::liveCount() const {
    size_t n = 0;
    for (const Slot& s : m_slots) n += s.image ? 1 : 0;
    return n;
}

} // namespace engine
