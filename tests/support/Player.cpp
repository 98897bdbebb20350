/*
 * Turns scripted events, taps and the Back key into queued input and advances the world one fixed
 * step at a time. All of them end in tick(), which owns the tick count, so a tap or a Back press
 * also moves the script along. Positions are kept in reference coordinates and become screen
 * pixels only when a pointer event is queued or the event system is asked what lies there.
 */
#include "tests/support/Player.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widgets.h"

namespace {

engine::InputEvent pointer(engine::InputEvent::Type type, engine::Point2 screen) {
    engine::InputEvent e;
    e.type = type;
    e.position = {screen.x, screen.y};
    return e;
}

} // namespace

void Player::tick(int count) {
    for (int i = 0; i < count; ++i) {
        // Expects the script in tick order: an early event listed behind a later one would wait
        // for that one. Events sharing a tick are queued together, in script order.
        while (m_next < m_script.size() && m_script[m_next].tick <= m_ticks)
            engine::Input::queue(m_script[m_next++].event);
        // Real time runs on the ticks, as in a headless run of the program.
        engine::world().tick(engine::App::kStep, static_cast<double>(m_ticks + 1) * engine::App::kStep);
        ++m_ticks;
    }
}

void Player::setScript(std::vector<engine::ScriptedInput> script) {
    m_script = std::move(script);
    m_next = 0;
    // Lines for ticks already run are dropped, as the program never sees them either.
    while (m_next < m_script.size() && m_script[m_next].tick < m_ticks) ++m_next;
}

void Player::tap(float x, float y) {
    const engine::Point2 at = toScreen({x, y});
    engine::Input::queue(pointer(engine::InputEvent::Type::PointerDown, at));
    tick();
    engine::Input::queue(pointer(engine::InputEvent::Type::PointerUp, at));
    tick();
}

std::string Player::tapNode(std::string_view path) {
    const std::string name(path);
    engine::Node* node = engine::findNode(path);
    if (!node) return "no node \"" + name + "\"";
    if (!node->activeInHierarchy()) return "\"" + name + "\" is not shown";
    auto* control = node->getComponent<engine::Selectable>();
    if (!control) return "\"" + name + "\" is not a control";
    const std::optional<engine::Point2> centre = centreOf(node);
    if (!centre) return "\"" + name + "\" is on no canvas";
    engine::Selectable* top = engine::EventSystem::controlAt(toScreen(*centre));
    if (top != control)
        return "\"" + name + "\" is covered at its centre by " +
               (top ? "\"" + top->node()->name() + "\"" : std::string("something that takes no press"));
    // Passes the reference point, not the pixels used for the check above, because tap() converts
    // it itself.
    tap(centre->x, centre->y);
    return {};
}

void Player::pressBack() {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::Back;
    engine::Input::queue(e);
    tick();
}

std::optional<engine::Point2> Player::centreOf(const engine::Node* node) {
    std::vector<engine::UiElement> elements;
    engine::layoutCanvases(engine::EventSystem::camera(), engine::kReferenceWidth, engine::kReferenceHeight,
                           elements);
    for (const engine::UiElement& e : elements) {
        if (e.node != node) continue;
        // The centre is taken in the element's own space and then transformed, so a scaled or
        // rotated element still gives its true middle.
        return e.toTarget.apply({e.rect.x + e.rect.w * 0.5f, e.rect.y + e.rect.h * 0.5f});
    }
    return std::nullopt;
}

engine::Point2 Player::toScreen(engine::Point2 reference) {
    const float w = float(engine::Screen::width() > 0 ? engine::Screen::width() : engine::kReferenceWidth);
    const float h = float(engine::Screen::height() > 0 ? engine::Screen::height() : engine::kReferenceHeight);
    // The smaller ratio keeps the whole reference screen visible, and the spare space is split
    // evenly. On a 1440x1280 screen the scale is min(2, 1) = 1 and ox is 360, so (360, 640) lands
    // at (720, 640).
    const float scale = std::min(w / engine::kReferenceWidth, h / engine::kReferenceHeight);
    const float ox = (w - engine::kReferenceWidth * scale) * 0.5f;
    const float oy = (h - engine::kReferenceHeight * scale) * 0.5f;
    return {reference.x * scale + ox, reference.y * scale + oy};
}
