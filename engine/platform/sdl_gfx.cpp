#include "engine/platform/sdl_gfx.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlWindow.h"
#include "engine/platform/sdl_audio.h"
#include "engine/platform/sdl_net.h"
#include "engine/render/Font.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SceneRenderer.h"

#include "engine/platform/sdl_media_libs.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

extern char** environ;

namespace engine {

static_assert(sizeof(Vertex) == sizeof(SDL_Vertex), "engine::Vertex must match SDL_Vertex");
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

// The format of the renderer's textures (and of the offscreen picture): SDL's software blitters have
// their fast alpha blending for it (into itself and into the usual 0xRRGGBB window surfaces).
constexpr uint32_t kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// Runs a program (no shell) and returns what it wrote to stdout; empty on any failure.
std::string captureOutput(std::vector<std::string> argv) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buf[512];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.clear();
    }
    close(fds[0]);
    return out;
}

// Whether the machine has a GPU the window's OpenGL could use: a DRM render node or a vendor's own device.
bool hasGraphicsDevice() {
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("renderD") || name.starts_with("card")) return true;
    }
    return false;
}

bool surfaceToImage(SDL_Surface* surface, Bitmap& out) {
    // Already our byte order (the vector pictures are): read as it is, without a converted copy.
    const bool same = surface->format->format == SDL_PIXELFORMAT_RGBA32;
    SDL_Surface* rgba = same ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    out = Bitmap(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&out.at(0, y), static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    size_t(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    if (!same) SDL_FreeSurface(rgba);
    return true;
}

std::string readFile(const std::filesystem::path& file) {
    std::string out;
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return out;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

SDL_Surface* loadSvgText(const SdlImageLib& img, const std::string& text) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), int(text.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = img.loadSvgRw(rw);
    SDL_RWclose(rw);
    return s;
}

// The same picture with its outer size multiplied: the root element gets width and height scaled and a
// viewBox of the natural size (when it has none), so the drawing fills the bigger canvas. Empty when the
// root element cannot be found. (The library's own sized loader leaks a little on every call.)
std::string scaleSvgText(const std::string& text, float scale, int w, int h) {
    size_t start = text.find("<svg");
    if (start == std::string::npos) return {};
    size_t end = text.find('>', start);
    if (end == std::string::npos) return {};
    std::string tag = text.substr(start, end - start);
    auto dropAttribute = [&tag](const char* name) {
        std::string key = std::string(" ") + name + "=";
        size_t at = tag.find(key);
        if (at == std::string::npos) return;
        size_t q = at + key.size();
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\'')) return;
        size_t close = tag.find(tag[q], q + 1);
        if (close == std::string::npos) return;
        tag.erase(at, close + 1 - at);
    };
    dropAttribute("width");
    dropAttribute("height");
    std::string extra = " width=\"" + std::to_string(std::max(1, int(float(w) * scale + 0.5f))) +
                        "\" height=\"" + std::to_string(std::max(1, int(float(h) * scale + 0.5f))) + "\"";
    if (tag.find("viewBox=") == std::string::npos)
        extra += " viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\"";
    return text.substr(0, start) + tag + extra + text.substr(end);
}

class SdlImageDecoder final : public ImageDecoder {
public:
    bool decode(const std::filesystem::path& file, float scale, Bitmap& out, int& naturalWidth,
                int& naturalHeight, std::string& error) override {
        const SdlImageLib* img = sdlImageLib(&error);
        if (!img) return false;
        const bool svg = file.extension() == ".svg";
        SDL_Surface* surface = nullptr;
        if (svg) {
            std::string text = readFile(file);
            if (text.find("<svg") == std::string::npos) {
                error = "not an SVG picture"; // (the library leaks on such input)
                return false;
            }
            surface = loadSvgText(*img, text);
            if (surface) {
                naturalWidth = surface->w;
                naturalHeight = surface->h;
                if (scale != 1.0f) {
                    std::string scaled = scaleSvgText(text, scale, surface->w, surface->h);
                    if (!scaled.empty()) {
                        if (SDL_Surface* big = loadSvgText(*img, scaled)) {
                            SDL_FreeSurface(surface);
                            surface = big;
                        }
                    }
                }
            }
        } else {
            surface = img->load(file.c_str());
            if (surface) {
                naturalWidth = surface->w;
                naturalHeight = surface->h;
            }
        }
        if (!surface) {
            error = IMG_GetError();
            return false;
        }
        bool ok = surfaceToImage(surface, out);
        SDL_FreeSurface(surface);
        if (!ok) error = SDL_GetError();
        return ok;
    }
};

// Noto Sans CJK KR covers Hangul, kana, kanji and Latin in one face.
constexpr long kKoreanFaceIndex = 1;

class SdlFontRasterizer final : public FontRasterizer {
public:
    SdlFontRasterizer() {
        std::string libError;
        m_ttf = sdlTtfLib(&libError);
        if (!m_ttf) {
            m_error = "cannot start the font library: " + libError;
            return;
        }
        const SdlTtfLib& ttf = *m_ttf;
        if (!ttf.wasInit() && ttf.init() != 0) {
            m_error = std::string("cannot start the font library: ") + TTF_GetError();
            return;
        }
        for (int bold = 0; bold < 2; ++bold) {
            std::string path = findCjkFontFile(bold != 0);
            if (path.empty() && bold) path = findCjkFontFile(false);
            if (path.empty()) {
                m_error = "font Noto Sans CJK not found: install the Debian package fonts-noto-cjk";
                return;
            }
            long index = path.ends_with(".ttc") ? kKoreanFaceIndex : 0;
            m_fonts[bold] = ttf.openFontIndex(path.c_str(), 24, index);
            if (!m_fonts[bold]) {
                m_error = "cannot open font " + path + ": " + TTF_GetError() +
                          " (install the Debian package fonts-noto-cjk)";
                return;
            }
            ttf.setFontHinting(m_fonts[bold], TTF_HINTING_LIGHT);
        }
    }
    ~SdlFontRasterizer() override {
        for (TTF_Font* f : m_fonts)
            if (f) m_ttf->closeFont(f);
    }

    std::string error() const override { return m_error; }

    FontMetrics metrics(int pixelSize, bool bold) override {
        TTF_Font* f = sized(pixelSize, bold);
        if (!f) return {};
        return {m_ttf->fontAscent(f), m_ttf->fontDescent(f), m_ttf->fontLineSkip(f)};
    }

    bool renderGlyph(char32_t cp, int pixelSize, bool bold, GlyphBitmap& out) override {
        TTF_Font* f = sized(pixelSize, bold);
        if (!f || !m_ttf->glyphIsProvided32(f, cp)) return false;
        int minx, maxx, miny, maxy, advance;
        if (m_ttf->glyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
        out = GlyphBitmap{};
        out.advance = advance;
        if (cp == ' ' || maxx <= minx || maxy <= miny) return true;
        SDL_Surface* s = m_ttf->renderGlyph32Blended(f, cp, SDL_Color{255, 255, 255, 255});
        if (!s) return false;
        Bitmap img;
        bool ok = surfaceToImage(s, img);
        SDL_FreeSurface(s);
        if (!ok) return false;
        // Crop to the inked box; the surface's origin is the pen position (moved left for a negative
        // left bearing) on the line's top edge.
        int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y).a) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) return true;
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        out.offsetX = x0 + std::min(0, minx);
        out.offsetY = y0;
        out.coverage.resize(size_t(out.width) * size_t(out.height));
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.coverage[size_t(y) * size_t(out.width) + size_t(x)] = img.at(x0 + x, y0 + y).a;
        return true;
    }

private:
    TTF_Font* sized(int pixelSize, bool bold) {
        TTF_Font* f = m_fonts[bold ? 1 : 0];
        if (!f) return nullptr;
        if (m_size[bold ? 1 : 0] != pixelSize) {
            if (m_ttf->setFontSize(f, pixelSize) != 0) return nullptr;
            m_size[bold ? 1 : 0] = pixelSize;
        }
        return f;
    }

    const SdlTtfLib* m_ttf = nullptr;
    std::string m_error;
    TTF_Font* m_fonts[2] = {nullptr, nullptr};
    int m_size[2] = {24, 24};
};

} // namespace

std::string findCjkFontFile(bool bold) {
    const char* name = bold ? "NotoSansCJK-Bold.ttc" : "NotoSansCJK-Regular.ttc";
    for (const char* dir : {"/usr/share/fonts/opentype/noto/", "/usr/share/fonts/noto-cjk/",
                            "/usr/share/fonts/google-noto-cjk/", "/usr/local/share/fonts/"}) {
        std::error_code ec;
        std::string p = std::string(dir) + name;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    std::string pattern = std::string("Noto Sans CJK KR:style=") + (bold ? "Bold" : "Regular");
    std::string file = captureOutput({"fc-match", "-f", "%{file}", pattern});
    std::error_code ec;
    if (!file.empty() && file.find("CJK") != std::string::npos && std::filesystem::is_regular_file(file, ec))
        return file;
    return {};
}

namespace {

void quitMediaAtExit() {
    static bool atExit = [] {
        // Frees SDL's per-thread error text and the font library when the process ends.
        std::atexit([] {
            if (const SdlTtfLib* ttf = sdlTtfLibIfOpen(); ttf && ttf->wasInit()) ttf->quit();
            SDL_Quit();
            SDL_TLSCleanup();
        });
        return true;
    }();
    (void)atExit;
}

SdlImageDecoder& imageDecoderInstance() {
    static SdlImageDecoder decoder; // opens the picture library on its first picture
    return decoder;
}

SdlFontRasterizer* g_rasterizer = nullptr;

// Opens the font library and the fonts (once); the reason when they cannot be used.
SdlFontRasterizer& realRasterizer() {
    if (!g_rasterizer) {
        g_rasterizer = new SdlFontRasterizer(); // lives for the process
        if (!g_rasterizer->error().empty()) logError(g_rasterizer->error());
    }
    return *g_rasterizer;
}

// Stands in for the font rasterizer until the first text is drawn, so a run that draws none loads no font.
class LazyFontRasterizer final : public FontRasterizer {
public:
    std::string error() const override { return realRasterizer().error(); }
    FontMetrics metrics(int pixelSize, bool bold) override {
        return realRasterizer().metrics(pixelSize, bold);
    }
    bool renderGlyph(char32_t cp, int pixelSize, bool bold, GlyphBitmap& out) override {
        return realRasterizer().renderGlyph(cp, pixelSize, bold, out);
    }
};

} // namespace

std::string installSdlMedia() {
    quitMediaAtExit();
    setImageDecoder(&imageDecoderInstance());
    SdlFontRasterizer& r = realRasterizer();
    setFontRasterizer(&r);
    return r.error();
}

void installSdlMediaLazily() {
    quitMediaAtExit();
    setImageDecoder(&imageDecoderInstance());
    if (g_rasterizer) {
        setFontRasterizer(g_rasterizer);
    } else {
        static LazyFontRasterizer lazy;
        setFontRasterizer(&lazy);
    }
}

// ---- start-up ----

namespace {

class SdlTextInput final : public TextInputBackend {
public:
    void startTextInput() override { SDL_StartTextInput(); }
    void stopTextInput() override { SDL_StopTextInput(); }
};

std::unique_ptr<SdlRenderDevice> g_device;

} // namespace

std::string startPlatformServices(bool headless) {
    std::string fontError = installSdlMedia();
    SceneRenderer& renderer = SceneRenderer::instance();
    renderer.install();
    setScreenshotHandler([](const std::filesystem::path& file) {
        return SceneRenderer::instance().writeScreenshot(file.string());
    });
    if (!headless && sdlWindow()) {
#ifdef __GLIBC__
        // Pictures, textures and the renderer's scratch pictures are big blocks that come and go; left to
        // itself the allocator raises its threshold for mapping them separately to the biggest block
        // freed so far and then keeps them in the heap, whose holes are never given back (some 20 MB in a
        // battle). A fixed threshold keeps every big block in its own mapping, returned when freed.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
        g_device = std::make_unique<SdlRenderDevice>(sdlWindow(), kReferenceWidth, kReferenceHeight);
        if (!g_device->ok()) {
            g_device.reset();
            return std::string("cannot draw in the window: ") + SDL_GetError();
        }
        setSpriteRasterScale(g_device->outputScale());
        renderer.setDevice(g_device.get());
        static SdlTextInput textInput;
        setTextInputBackend(&textInput);
        SDL_StopTextInput(); // on only while a text input has the focus
    }
    startSdlAudio(headless);
    startNet(headless);
    return fontError;
}

void startHeadlessServices() {
    installSdlMediaLazily();
    setSpriteDecodingDeferred(true);
    SceneRenderer::instance().install();
    setScreenshotHandler([](const std::filesystem::path& file) {
        return SceneRenderer::instance().writeScreenshot(file.string());
    });
    startSdlAudio(true);
    startNet(true);
}

void stopPlatformServices() {
    SceneRenderer::instance().setDevice(nullptr);
    g_device.reset();
    setTextInputBackend(nullptr);
    stopSdlAudio();
    stopNet();
}

// ---- SDL_Renderer device ----

struct SdlRenderDevice::Impl {
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        int w = 0, h = 0;
        Rgba8 color{255, 255, 255, 255}; // the colour and alpha modulation set on the texture
    };
    std::unordered_map<TextureId, Entry> textures;
    SDL_Surface* surface = nullptr; // offscreen target

    // A piece of a picture stretched once to the size it is drawn at, for software renderers, whose
    // stretching blend goes through temporary pictures on every copy.
    struct ScaledKey {
        TextureId texture;
        int x, y, w, h, outW, outH;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const {
            size_t h = k.texture;
            for (int v : {k.x, k.y, k.w, k.h, k.outW, k.outH}) h = h * 1000003u ^ size_t(uint32_t(v));
            return h;
        }
    };
    struct Scaled {
        SDL_Texture* texture = nullptr;
        uint32_t version = 0;
        uint64_t lastFrame = 0;
        Rgba8 color{255, 255, 255, 255};
    };
    bool software = false;
    // Without a GPU: our blitter draws the frame at the output's size straight into one streaming
    // texture (in the window's pixel format, so the renderer's copy into the window is plain).
    std::unique_ptr<SoftwareRenderer> blitter;
    SDL_Texture* frameTexture = nullptr;
    uint32_t frameFormat = kTextureFormat;
    int frameW = 0, frameH = 0;
    float frameScaleX = 1.0f, frameScaleY = 1.0f;
    bool frameLocked = false; // the blitter is drawing into the texture's pixels
    uint8_t* framePixels = nullptr;
    int framePitch = 0;
    std::vector<Vertex> scaledVertices; // a batch's vertices moved to output pixels
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled;
    size_t scaledPixels = 0;
    uint64_t frame = 0;

    void dropScaled(std::unordered_map<ScaledKey, Scaled, ScaledKeyHash>::iterator it) {
        scaledPixels -= size_t(it->first.outW) * size_t(it->first.outH);
        SDL_DestroyTexture(it->second.texture);
        scaled.erase(it);
    }
};

namespace {

// Stretched pieces kept at most (pixels; 4 MB: the battle draws about 0.7 Mpx stretched), and how many
// frames an unused one stays.
constexpr size_t kScaledPixelBudget = 1u << 20;
constexpr uint64_t kScaledKeepFrames = 120;

} // namespace

std::unique_ptr<SdlRenderDevice> SdlRenderDevice::offscreen(int width, int height, int logicalWidth,
                                                            int logicalHeight) {
    std::unique_ptr<SdlRenderDevice> d(new SdlRenderDevice());
    d->m_impl = std::make_unique<Impl>();
    d->m_impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kTextureFormat);
    if (d->m_impl->surface) d->m_renderer = SDL_CreateSoftwareRenderer(d->m_impl->surface);
    d->m_impl->software = true;
    if (!d->m_renderer) {
        logError(std::string("cannot create an offscreen renderer: ") + SDL_GetError());
        return d;
    }
    if (logicalWidth > 0 && logicalHeight > 0)
        SDL_RenderSetLogicalSize(d->m_renderer, logicalWidth, logicalHeight);
    d->setFrameBlitter(true);
    return d;
}

void SdlRenderDevice::setFrameBlitter(bool on) {
    if (!on || !m_impl->software) {
        m_impl->blitter.reset();
        return;
    }
    if (m_impl->blitter) return;
    m_impl->blitter = std::make_unique<SoftwareRenderer>();
    // Stretched pieces smooth, as the renderer's own copies were.
    m_impl->blitter->setSmoothScaling(true);
}

bool SdlRenderDevice::drawsWithFrameBlitter() const {
    return m_impl && m_impl->blitter;
}

Bitmap SdlRenderDevice::readPixels() const {
    Bitmap out;
    SDL_Surface* s = m_impl ? m_impl->surface : nullptr;
    if (s) surfaceToImage(s, out);
    return out;
}

SdlRenderDevice::SdlRenderDevice(SDL_Window* window, int logicalWidth, int logicalHeight)
    : m_impl(std::make_unique<Impl>()) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !hasGraphicsDevice()) {
        // No GPU: OpenGL would be a CPU rasteriser too, dearer to draw with and some 60 MB of libraries
        // bigger. Draw with SDL's own software renderer straight into the window's pixels (not through a
        // GL texture either).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!m_renderer) m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) {
        logError(std::string("cannot create a renderer: ") + SDL_GetError());
        return;
    }
    SDL_RenderSetLogicalSize(m_renderer, logicalWidth, logicalHeight);
    SDL_RendererInfo info{};
    m_impl->software = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // The frame texture in the window's own format: the renderer's copy into the window is then plain.
    const uint32_t windowFormat = SDL_GetWindowPixelFormat(window);
    if (windowFormat == SDL_PIXELFORMAT_RGB888 || windowFormat == SDL_PIXELFORMAT_ARGB8888)
        m_impl->frameFormat = windowFormat;
    setFrameBlitter(true);
}

SdlRenderDevice::~SdlRenderDevice() {
    if (m_impl->frameTexture) SDL_DestroyTexture(m_impl->frameTexture);
    while (!m_impl->scaled.empty()) m_impl->dropScaled(m_impl->scaled.begin());
    for (auto& [id, e] : m_impl->textures)
        if (e.texture) SDL_DestroyTexture(e.texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_impl->surface) SDL_FreeSurface(m_impl->surface);
}

float SdlRenderDevice::outputScale() const {
    if (!m_renderer) return 1.0f;
    int ow = 0, oh = 0, lw = 0, lh = 0;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    SDL_RenderGetLogicalSize(m_renderer, &lw, &lh);
    if (lw <= 0 || lh <= 0) return 1.0f;
    return std::max(0.25f, std::min(float(ow) / float(lw), float(oh) / float(lh)));
}

void SdlRenderDevice::beginFrame(int width, int height, Color clear) {
    if (!m_renderer) return;
    if (m_impl->blitter) {
        beginBlitterFrame(width, height, clear);
        return;
    }
    ++m_impl->frame;
    for (auto it = m_impl->scaled.begin(); it != m_impl->scaled.end();) {
        auto next = std::next(it);
        if (m_impl->frame - it->second.lastFrame > kScaledKeepFrames) m_impl->dropScaled(it);
        it = next;
    }
    Rgba8 c = toRgba8(clear);
    // Plain stores, not blends (the draw blend mode is whatever the last frame left).
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255); // letterbox bars
    SDL_RenderClear(m_renderer);
    if (c.r == 0 && c.g == 0 && c.b == 0 && c.a == 255) return; // the bars' colour already
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(m_renderer, &lw, &lh);
    if (lw == 0) SDL_GetRendererOutputSize(m_renderer, &lw, &lh);
    SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
    SDL_Rect all{0, 0, lw, lh};
    SDL_RenderFillRect(m_renderer, &all);
}

namespace {

// An axis-aligned quad whose picture is not turned: drawn as one rectangle copy (a blit) instead of two
// triangles, which SDL's software renderer fills pixel by pixel.
struct RectQuad {
    SDL_FRect dst;
    SDL_Rect src;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Rgba8 color;
};

bool sameColor(Rgba8 a, Rgba8 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Texel position of a texture coordinate when it falls on a texel edge (the rectangle copy takes whole
// texels; anything else stays triangles so the picture does not shift).
bool wholeTexel(float uv, int size, int& out) {
    const float t = uv * float(size);
    const float r = std::round(t);
    if (std::fabs(t - r) > 0.01f) return false;
    out = int(r);
    return true;
}

// Whether indices[k..k+5] are the quad a b c, c d a over an axis-aligned rectangle with its picture
// mapped straight (possibly mirrored) and one colour; fills q.
bool asRectQuad(std::span<const Vertex> v, std::span<const int> idx, size_t k, int texW, int texH,
                RectQuad& q) {
    const int ia = idx[k], ib = idx[k + 1], ic = idx[k + 2], id = idx[k + 4];
    if (idx[k + 3] != ic || idx[k + 5] != ia) return false;
    const int n = int(v.size());
    if (ia < 0 || ib < 0 || ic < 0 || id < 0 || ia >= n || ib >= n || ic >= n || id >= n) return false;
    const Vertex &a = v[size_t(ia)], &b = v[size_t(ib)], &c = v[size_t(ic)], &d = v[size_t(id)];
    if (!sameColor(a.color, b.color) || !sameColor(a.color, c.color) || !sameColor(a.color, d.color))
        return false;
    // a-b along x, b-c along y (or a-b along y, b-c along x), and the texture follows the same axes.
    const bool xFirst = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x;
    const bool yFirst = a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y;
    if (!xFirst && !yFirst) return false;
    const bool uvXFirst = a.v == b.v && b.u == c.u && c.v == d.v && d.u == a.u;
    const bool uvYFirst = a.u == b.u && b.v == c.v && c.u == d.u && d.v == a.v;
    if (xFirst ? !uvXFirst : !uvYFirst) return false;
    const float x0 = a.x, x1 = c.x, y0 = a.y, y1 = c.y;
    const float u0 = a.u, u1 = c.u, v0 = a.v, v1 = c.v;
    if (x0 == x1 || y0 == y1) return false;
    q.dst = {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    q.color = a.color;
    q.flip = SDL_FLIP_NONE;
    if (texW == 0) return true; // untextured
    int su0, su1, sv0, sv1;
    if (!wholeTexel(u0, texW, su0) || !wholeTexel(u1, texW, su1) || !wholeTexel(v0, texH, sv0) ||
        !wholeTexel(v1, texH, sv1) || su0 == su1 || sv0 == sv1)
        return false;
    q.src = {std::min(su0, su1), std::min(sv0, sv1), std::abs(su1 - su0), std::abs(sv1 - sv0)};
    if (q.src.x < 0 || q.src.y < 0 || q.src.x + q.src.w > texW || q.src.y + q.src.h > texH) return false;
    if ((x1 < x0) != (u1 < u0)) q.flip = SDL_RendererFlip(q.flip | SDL_FLIP_HORIZONTAL);
    if ((y1 < y0) != (v1 < v0)) q.flip = SDL_RendererFlip(q.flip | SDL_FLIP_VERTICAL);
    return true;
}

} // namespace

SDL_Texture* SdlRenderDevice::textureFor(TextureId texture, int& w, int& h) {
    const Bitmap* img = TextureStore::instance().image(texture);
    if (!img) return nullptr;
    Impl::Entry& e = m_impl->textures[texture];
    uint32_t version = TextureStore::instance().version(texture);
    if (!e.texture || e.version != version) {
        if (e.texture && (e.w != img->width || e.h != img->height)) {
            SDL_DestroyTexture(e.texture);
            e.texture = nullptr;
        }
        if (!e.texture)
            e.texture = SDL_CreateTexture(m_renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC, img->width,
                                          img->height);
        if (e.texture) {
            // Our pictures are RGBA bytes; the renderer's blitters are quickest on 0xAARRGGBB words.
            std::vector<uint32_t> words(size_t(img->width) * size_t(img->height));
            SDL_ConvertPixels(img->width, img->height, SDL_PIXELFORMAT_RGBA32, img->pixels.data(),
                              img->width * 4, kTextureFormat, words.data(), img->width * 4);
            SDL_UpdateTexture(e.texture, nullptr, words.data(), img->width * 4);
        }
        e.version = version;
        e.w = img->width;
        e.h = img->height;
    }
    w = e.w;
    h = e.h;
    return e.texture;
}

SDL_Texture* SdlRenderDevice::scaledPiece(TextureId texture, const SDL_Rect& src, const SDL_FRect& dst,
                                          Rgba8*& modulation) {
    if (!m_impl->software) return nullptr;
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(m_renderer, &sx, &sy);
    // The size the renderer will blit at (it truncates the scaled rectangle as here).
    const int outW = int(dst.w * sx), outH = int(dst.h * sy);
    if (outW <= 0 || outH <= 0 || (outW == src.w && outH == src.h)) return nullptr;
    const Bitmap* img = TextureStore::instance().image(texture);
    if (!img) return nullptr;
    const uint32_t version = TextureStore::instance().version(texture);
    Impl::ScaledKey key{texture, src.x, src.y, src.w, src.h, outW, outH};
    auto it = m_impl->scaled.find(key);
    if (it != m_impl->scaled.end() && it->second.version != version) {
        m_impl->dropScaled(it);
        it = m_impl->scaled.end();
    }
    if (it == m_impl->scaled.end()) {
        const size_t pixels = size_t(outW) * size_t(outH);
        if (m_impl->scaledPixels + pixels > kScaledPixelBudget) return nullptr; // stretched as it goes
        // Stretched as the renderer would: smooth or nearest, as the texture is set to.
        SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(m_impl->textures[texture].texture, &scaleMode);
        auto stretch = [scaleMode](SDL_Surface* from, SDL_Surface* to) {
            return scaleMode == SDL_ScaleModeNearest ? SDL_SoftStretch(from, nullptr, to, nullptr)
                                                     : SDL_SoftStretchLinear(from, nullptr, to, nullptr);
        };
        SDL_Surface* piece = SDL_CreateRGBSurfaceWithFormat(0, src.w, src.h, 32, kTextureFormat);
        SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, kTextureFormat);
        SDL_Texture* made = nullptr;
        if (piece && big &&
            SDL_ConvertPixels(src.w, src.h, SDL_PIXELFORMAT_RGBA32,
                              img->pixels.data() + (size_t(src.y) * size_t(img->width) + size_t(src.x)),
                              img->width * 4, kTextureFormat, piece->pixels, piece->pitch) == 0 &&
            stretch(piece, big) == 0)
            made = SDL_CreateTextureFromSurface(m_renderer, big);
        SDL_FreeSurface(piece);
        SDL_FreeSurface(big);
        if (!made) return nullptr;
        it = m_impl->scaled.emplace(key, Impl::Scaled{made, version, 0, {}}).first;
        m_impl->scaledPixels += pixels;
    }
    it->second.lastFrame = m_impl->frame;
    modulation = &it->second.color;
    return it->second.texture;
}

void SdlRenderDevice::beginBlitterFrame(int width, int height, Color clear) {
    Impl& m = *m_impl;
    // The frame's logical pixels at the size the renderer puts them on the output (it truncates the
    // scaled rectangle as here), so the texture is copied unstretched.
    float sx = 1.0f, sy = 1.0f;
    SDL_RenderGetScale(m_renderer, &sx, &sy);
    const int w = std::max(1, int(float(width) * sx)), h = std::max(1, int(float(height) * sy));
    if (!m.frameTexture || m.frameW != w || m.frameH != h) {
        if (m.frameTexture) SDL_DestroyTexture(m.frameTexture);
        m.frameTexture = SDL_CreateTexture(m_renderer, m.frameFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!m.frameTexture)
            logError(std::string("cannot make the frame texture: ") + SDL_GetError());
        else
            SDL_SetTextureBlendMode(m.frameTexture, SDL_BLENDMODE_NONE);
        m.frameW = w;
        m.frameH = h;
    }
    m.frameScaleX = float(w) / float(std::max(1, width));
    m.frameScaleY = float(h) / float(std::max(1, height));
    // Drawn straight into the texture's own pixels (a software renderer's texture is a picture in memory).
    void* pixels = nullptr;
    int pitch = 0;
    m.frameLocked =
        m.frameTexture && SDL_LockTexture(m.frameTexture, nullptr, &pixels, &pitch) == 0 && pitch % 4 == 0;
    if (m.frameLocked)
        m.blitter->beginFrameInto(static_cast<Rgba8*>(pixels), w, h, pitch / 4, clear);
    else
        m.blitter->beginFrame(w, h, clear); // drawn, but not shown
    m.framePixels = static_cast<uint8_t*>(pixels);
    m.framePitch = pitch;
}

void SdlRenderDevice::endBlitterFrame() {
    Impl& m = *m_impl;
    m.blitter->endFrame();
    if (!m.frameLocked) return;
    m.frameLocked = false;
    // Our R, G, B, A bytes to the 0xAARRGGBB words of the texture (red and blue change places).
    const int w = m.frameW, h = m.frameH;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(m.framePixels + size_t(y) * size_t(m.framePitch));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            row[x] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
        }
    }
    SDL_UnlockTexture(m.frameTexture);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    if (ow != m.frameW || oh != m.frameH) {
        // Letterbox bars around the frame.
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
    }
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(m_renderer, &lw, &lh);
    if (lw > 0 && lh > 0) {
        const SDL_Rect all{0, 0, lw, lh};
        SDL_RenderCopy(m_renderer, m.frameTexture, nullptr, &all);
    } else {
        SDL_RenderCopy(m_renderer, m.frameTexture, nullptr, nullptr);
    }
}

void SdlRenderDevice::drawTriangles(TextureId texture, BlendMode blend, std::span<const Vertex> vertices,
                                    std::span<const int> indices) {
    if (!m_renderer || vertices.empty()) return;
    if (Impl& m = *m_impl; m.blitter) {
        if (m.frameScaleX == 1.0f && m.frameScaleY == 1.0f) {
            m.blitter->drawTriangles(texture, blend, vertices, indices);
            return;
        }
        m.scaledVertices.assign(vertices.begin(), vertices.end());
        for (Vertex& v : m.scaledVertices) {
            v.x *= m.frameScaleX;
            v.y *= m.frameScaleY;
        }
        m.blitter->drawTriangles(texture, blend, m.scaledVertices, indices);
        return;
    }
    const SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    int texW = 0, texH = 0;
    SDL_Texture* tex = textureFor(texture, texW, texH);
    Impl::Entry* entry = tex ? &m_impl->textures[texture] : nullptr;
    if (tex) SDL_SetTextureBlendMode(tex, mode);
    SDL_SetRenderDrawBlendMode(m_renderer, mode);
    if (TextureStore::instance().image(texture) && !tex) return; // the texture could not be made

    // Runs of quads go out as rectangle copies, everything between them as triangles, in order.
    size_t pending = 0; // first index not drawn yet
    auto flushTriangles = [&](size_t upTo) {
        if (upTo <= pending) return;
        if (entry && !sameColor(entry->color, Rgba8{})) {
            // The triangles carry their own colours; a copy's modulation must not tint them.
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            entry->color = Rgba8{};
        }
        SDL_RenderGeometry(m_renderer, tex, reinterpret_cast<const SDL_Vertex*>(vertices.data()),
                           int(vertices.size()), indices.data() + pending, int(upTo - pending));
    };
    RectQuad q;
    size_t k = 0;
    if (m_rectCopies) {
        for (; k + 6 <= indices.size(); k += 3) {
            if (!asRectQuad(vertices, indices, k, texW, texH, q)) continue;
            flushTriangles(k);
            if (tex) {
                SDL_Texture* from = tex;
                Rgba8* modulation = &entry->color;
                const SDL_Rect* src = &q.src;
                if (SDL_Texture* piece = scaledPiece(texture, q.src, q.dst, modulation)) {
                    from = piece;
                    src = nullptr;
                }
                if (!sameColor(*modulation, q.color)) {
                    SDL_SetTextureColorMod(from, q.color.r, q.color.g, q.color.b);
                    SDL_SetTextureAlphaMod(from, q.color.a);
                    *modulation = q.color;
                }
                SDL_SetTextureBlendMode(from, mode);
                if (q.flip == SDL_FLIP_NONE)
                    SDL_RenderCopyF(m_renderer, from, src, &q.dst);
                else
                    SDL_RenderCopyExF(m_renderer, from, src, &q.dst, 0.0, nullptr, q.flip);
            } else {
                SDL_SetRenderDrawColor(m_renderer, q.color.r, q.color.g, q.color.b, q.color.a);
                SDL_RenderFillRectF(m_renderer, &q.dst);
            }
            k += 3; // with the loop's step: past both triangles
            pending = k + 3;
        }
    }
    flushTriangles(indices.size());
}

void SdlRenderDevice::endFrame() {
    if (!m_renderer) return;
    if (m_impl->blitter) endBlitterFrame();
    SDL_RenderPresent(m_renderer);
}

} // namespace engine
