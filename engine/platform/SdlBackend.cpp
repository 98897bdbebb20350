/*
 * Runs the game in an SDL2 desktop window and turns SDL's event stream into the engine's Input
 * events. init() starts SDL, opens the window and then starts the drawing, sound and network
 * services, which need that window; shutdown() undoes this in reverse. The window pointer and the
 * listener list are file-wide, so the free functions here reach them without the backend object.
 * pumpEvents() hands a polled event to the listeners first, then translates it and queues the
 * result. The listener list has no lock, so adding, removing and pumping belong on one thread.
 */
#include "engine/core/OpenUrl.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/platform/Backend.h"
#include "engine/platform/SdlWindow.h"
#include "engine/platform/sdl_gfx.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace engine {

namespace {
SDL_Window* g_window = nullptr;

struct Listener {
    int id;
    std::function<void(const SDL_Event&)> fn;
};
// A function-local static is built on first use, so a listener can be added even while other
// globals are still being constructed.
std::vector<Listener>& listeners() {
    static std::vector<Listener> l;
    return l;
}

// A resizable portrait window of 720x1280, shrunk to fit the screen, pumping SDL events into Input.
class SdlBackend final : public Backend {
public:
    std::string init() override {
        // Set before the video subsystem starts, because SDL reads this hint during that start.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            return std::string("cannot start the video system: ") + SDL_GetError();
        // Recorded at once, so that shutdown() balances the subsystem start even if a later step
        // of init() fails.
        m_sdlStarted = true;
        int w = kCanvasWidth, h = kCanvasHeight;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // Takes the tighter of the two limits and never enlarges. A usable area of 1920x1040
            // gives min(1, 2.53, 0.772), so the window opens at about 555x988.
            const double fit =
                std::min({1.0, usable.w * 0.95 / kCanvasWidth, usable.h * 0.95 / kCanvasHeight});
            w = std::max(1, static_cast<int>(kCanvasWidth * fit));
            h = std::max(1, static_cast<int>(kCanvasHeight * fit));
        }
        g_window = SDL_CreateWindow("Mana Volley", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!g_window) return std::string("cannot open the window: ") + SDL_GetError();
        SDL_DisableScreenSaver(); // the game never lets the screen dim
        setUrlOpener([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
        Screen::setSize(kCanvasWidth, kCanvasHeight);
        // Must follow window creation: the services fetch the window through sdlWindow() to build
        // their renderer. A font error also comes back here and makes init() fail.
        if (std::string error = startPlatformServices(false); !error.empty()) return error;
        m_start = std::chrono::steady_clock::now();
        return {};
    }

    void shutdown() override {
        // The opener is installed only once a window exists, so without one there is nothing of
        // ours to clear.
        if (g_window) setUrlOpener({});
        // Comes before the window is destroyed, since the render device released here draws into
        // that window.
        stopPlatformServices();
        if (g_window) SDL_DestroyWindow(g_window);
        g_window = nullptr;
        if (m_sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        m_sdlStarted = false;
    }

    // Covers an init() that failed halfway. After an explicit shutdown() the null window and
    // cleared flag skip the SDL teardown.
    ~SdlBackend() override { shutdown(); }

    bool isHeadless() const override { return false; }

    // Seconds since init() finished, on a clock that changes to the system time do not move.
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

    void sleep(double seconds) override {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }

    void pumpEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            // Indexed rather than iterated, because a listener that adds another may reallocate
            // the vector.
            for (size_t i = 0; i < listeners().size(); ++i) {
                auto fn = listeners()[i].fn; // a listener may remove itself
                if (fn) fn(e);
            }
            InputEvent ie;
            // Inside this switch, break leads to Input::queue below, while continue drops the
            // event and polls the next one. Listeners have seen it either way.
            switch (e.type) {
            case SDL_QUIT: ie.type = InputEvent::Type::Quit; break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) continue;
                ie.type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown
                                                        : InputEvent::Type::PointerUp;
                ie.position = toCanvas(e.button.x, e.button.y);
                break;
            case SDL_MOUSEMOTION:
                ie.type = InputEvent::Type::PointerMove;
                ie.position = toCanvas(e.motion.x, e.motion.y);
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_BACKSPACE) {
                    ie.type = InputEvent::Type::Backspace; // repeats while held, like typing
                    break;
                }
                // Backspace was handled above, so this drops auto-repeat only for the remaining
                // keys: holding Enter or Escape counts as one press.
                if (e.key.repeat) continue;
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                    ie.type = InputEvent::Type::Enter;
                    break;
                }
                if (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK) continue;
                ie.type = InputEvent::Type::Back;
                break;
            case SDL_TEXTINPUT:
                ie.type = InputEvent::Type::Text;
                ie.text = e.text.text;
                break;
            case SDL_TEXTEDITING:
                // Text an input method is still composing; the committed text arrives as
                // SDL_TEXTINPUT.
                ie.type = InputEvent::Type::Composition;
                ie.text = e.edit.text;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    ie.type = InputEvent::Type::Focus;
                    ie.focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    break;
                }
                continue;
            // Being sent to the background counts as losing focus, and returning as gaining it.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                ie.type = InputEvent::Type::Focus;
                ie.focused = e.type == SDL_APP_DIDENTERFOREGROUND;
                break;
            default: continue;
            }
            Input::queue(ie);
        }
    }

private:
    // Window coordinates to canvas pixels: the canvas is scaled to fit and centred (letterboxed). Once
    // the drawing code has a renderer with a logical size, SDL already delivers canvas coordinates.
    Vec2 toCanvas(int x, int y) const {
        if (SDL_Renderer* r = SDL_GetRenderer(g_window)) {
            int lw = 0, lh = 0;
            SDL_RenderGetLogicalSize(r, &lw, &lh);
            if (lw > 0 && lh > 0) return {static_cast<float>(x), static_cast<float>(y)};
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(g_window, &w, &h);
        // A window without area would make the scale zero and the division below meaningless.
        if (w <= 0 || h <= 0) return {static_cast<float>(x), static_cast<float>(y)};
        const float scale =
            std::min(static_cast<float>(w) / kCanvasWidth, static_cast<float>(h) / kCanvasHeight);
        // Width of one side bar. In a 500x640 window the scale is 0.5 and ox is 70, so x = 250
        // maps to 360, the canvas centre; a point in a bar lands outside the canvas, as x = 0
        // gives -140.
        const float ox = (static_cast<float>(w) - kCanvasWidth * scale) / 2;
        const float oy = (static_cast<float>(h) - kCanvasHeight * scale) / 2;
        return {(static_cast<float>(x) - ox) / scale, (static_cast<float>(y) - oy) / scale};
    }

    bool m_sdlStarted = false;
    std::chrono::steady_clock::time_point m_start;
};
} // namespace

SDL_Window* sdlWindow() {
    return g_window;
}

int addSdlEventListener(std::function<void(const SDL_Event&)> listener) {
    // Ids start at 1 and are not reused after a removal, so a stale id cannot remove a newer
    // listener.
    static int next = 1;
    listeners().push_back({next, std::move(listener)});
    return next++;
}

void removeSdlEventListener(int id) {
    // An unknown id removes nothing.
    std::erase_if(listeners(), [id](const Listener& l) { return l.id == id; });
}

// The caller owns the result and must still call init(); constructing the SDL backend opens
// nothing.
std::unique_ptr<Backend> createBackend(bool headless) {
    if (headless) return std::make_unique<HeadlessBackend>();
    return std::make_unique<SdlBackend>();
}

} // namespace engine
