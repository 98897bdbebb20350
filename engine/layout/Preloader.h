#pragma once
#include "engine/core/Routine.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Loads a named set of sprites and templates ahead of play, a little at a time, so a loading screen can
// move its bar with real work; afterwards spawning a preloaded template or drawing a preloaded sprite
// parses and rasterises nothing. Each entry is an asset folder ("Prefabs/", "Background/") whose
// pictures (.svg, .png) and templates (.json) all load, or one asset path. A template's preload also loads
// every sprite it (or a template it places) names, wherever those live. Loaded things stay in the
// engine's caches when the preloader goes.
//
//     Preloader preload({"Prefabs/", "Background/", "Staff/", "Stone/", "DevilStone/", "art/"});
//     while (!preload.step(0.008)) { bar->setFillAmount(preload.progress()); co_await nextTick(); }
class Preloader : public AsyncOperation {
public:
    explicit Preloader(std::vector<std::string> entries);

    // Templates only: compile them but leave every picture (and glyph) unloaded (a run that draws nothing).
    void setTemplatesOnly(bool on) { m_templatesOnly = on; }
    // Also rasterises these characters (UTF-8) for labels of this size and weight, at the current picture
    // scale: the digits and signs of damage numbers and counters, say. One more item to do. Skipped while
    // sprite decoding is deferred (nothing is drawn yet, so no font is opened).
    void addGlyphs(std::string_view characters, int textSize, bool bold = false);

    size_t total() const { return m_items.size(); }
    size_t done() const { return m_next; }
    bool isDone() const override { return m_next >= m_items.size(); }
    float progress() const override { return m_items.empty() ? 1.0f : float(m_next) / float(m_items.size()); }

    // Loads items until `budgetSeconds` of wall time has gone (at least one item per call); true once all
    // are done.
    bool step(double budgetSeconds);
    // Loads the rest at once.
    void finish();

    // What could not be loaded, one "path: reason" each (each also goes to the error log).
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    enum class Kind {
        Sprite,
        Template,
        Glyphs,
    };
    struct Item {
        std::string path; // the characters, for glyphs
        Kind kind;
        int textSize = 0;
        bool bold = false;
    };
    void load(const Item& item);

    std::vector<Item> m_items;
    size_t m_next = 0;
    bool m_templatesOnly = false;
    std::vector<std::string> m_errors;
};

} // namespace engine
