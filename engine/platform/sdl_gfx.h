#pragma once
#include "engine/render/Bitmap.h"
#include "engine/render/RenderDevice.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;

namespace engine {

// Installs the SDL2_image picture decoder and the SDL2_ttf font rasterizer (Noto Sans CJK) for the
// process. Works with or without a window (the headless mode rasterises too). Returns an empty string on
// success, else the reason (a missing font names the package to install); calling again is harmless.
std::string installSdlMedia();
// The same, but nothing is opened yet: the picture library opens with the first picture decoded and the
// font library and fonts with the first text drawn (a missing font is logged then).
void installSdlMediaLazily();

// Starts everything the engine's drawing, sound and network need from the platform: picture and font
// loading, the scene renderer (into the SDL window when there is one, else only for screenshots), the
// screenshot handler, text input, audio and HTTP. Returns the reason when drawing cannot work (a missing
// font names the package to install); sound and network problems are logged, never fatal.
std::string startPlatformServices(bool headless);
// For a run without a window that may never draw: media installed lazily and pictures decoded only when
// the first frame is drawn (a screenshot), so a run that draws nothing loads no picture, font or sound
// library and no font. Sound and network as startPlatformServices(true).
void startHeadlessServices();
// Releases the window's renderer and the devices (before the window goes).
void stopPlatformServices();

// Where the CJK font is: known Debian paths first, then fontconfig. Empty when not found.
std::string findCjkFontFile(bool bold);

// Draws batches through SDL_Renderer into a window, letterboxed to the logical size. On a software
// renderer (no GPU) our own blitter draws the whole frame at the window's size into one picture that goes
// to the renderer as one texture per frame, and no picture gets a texture of its own. Otherwise (or when
// asked) the renderer draws every piece: axis-aligned quads as rectangle copies, everything else as
// triangles (SDL_RenderGeometry).
class SdlRenderDevice final : public RenderDevice {
public:
    // Creates an accelerated renderer for the window (software as a fallback); check ok().
    SdlRenderDevice(SDL_Window* window, int logicalWidth, int logicalHeight);
    // Draws into a picture in memory through SDL's own software renderer, as a window without a GPU
    // does (checks of the SDL path). With a logical size the frame is scaled and letterboxed into the
    // picture as into a window of that size.
    static std::unique_ptr<SdlRenderDevice> offscreen(int width, int height, int logicalWidth = 0,
                                                      int logicalHeight = 0);
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    bool ok() const { return m_renderer != nullptr; }
    // Output pixels per logical pixel (for rasterising pictures and glyphs at the size the window needs).
    float outputScale() const override;

    void beginFrame(int width, int height, Color clear) override;
    void drawTriangles(TextureId texture, BlendMode blend, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void endFrame() override;
    // The offscreen picture (empty for a window device).
    Bitmap readPixels() const;
    // Axis-aligned unturned quads as rectangle copies (on by default); off draws every triangle. For
    // the renderer's own drawing only.
    void setRectCopies(bool on) { m_rectCopies = on; }
    // On a software renderer: our blitter draws the frame (on by default) or, off, the renderer draws
    // every piece itself as it does on a GPU.
    void setFrameBlitter(bool on);
    bool drawsWithFrameBlitter() const;

private:
    SdlRenderDevice() = default;
    // The renderer's copy of a picture, made or refreshed when the picture changed; null for none.
    SDL_Texture* textureFor(TextureId texture, int& w, int& h);
    // The frame drawn by our blitter: sized to the output, then handed to the renderer.
    void beginBlitterFrame(int width, int height, Color clear);
    void endBlitterFrame();
    // On a software renderer, the piece src of a texture stretched once to the size dst is blitted at,
    // with its own colour modulation; null when it is drawn unstretched or the budget is spent.
    SDL_Texture* scaledPiece(TextureId texture, const SDL_Rect& src, const SDL_FRect& dst,
                             Rgba8*& modulation);
    struct Impl;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<Impl> m_impl;
    bool m_rectCopies = true;
};

} // namespace engine
