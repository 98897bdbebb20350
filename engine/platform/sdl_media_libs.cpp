#include "engine/platform/sdl_media_libs.h"

#include <dlfcn.h>
#include <mutex>
#include <type_traits>

namespace engine {

namespace {

// Opens a library once and looks up every function a table needs; the table is null if any is missing.
template <class Lib> struct Loaded {
    std::mutex mutex; // the first users may come on several threads (the art build decodes on a pool)
    bool tried = false;
    bool ok = false;
    Lib lib{};
    std::string error;
};

template <class Lib, class Fill>
const Lib* open(Loaded<Lib>& l, const char* file, const char* package, Fill fill, std::string* error) {
    std::lock_guard lock(l.mutex);
    if (!l.tried) {
        l.tried = true;
        // Kept open for the process: the game holds surfaces, fonts and chunks from it until exit.
        void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.error = std::string("cannot open ") + file + " (install the Debian package " + package + ")";
        } else {
            std::string missing;
            auto sym = [&](auto& slot, const char* name) {
                slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
                if (!slot && missing.empty()) missing = name;
            };
            fill(l.lib, sym);
            if (!missing.empty())
                l.error = std::string(file) + " has no " + missing + " (install the Debian package " +
                          package + ")";
            else
                l.ok = true;
        }
    }
    if (!l.ok && error) *error = l.error;
    return l.ok ? &l.lib : nullptr;
}

// Looks up one entry of a library list.
#define MV_LIB_LOOKUP(field, fn) sym(lib.field, #fn);

} // namespace

const SdlImageLib* sdlImageLib(std::string* error) {
    static Loaded<SdlImageLib> l;
    return open(
        l, "libSDL2_image-2.0.so.0", "libsdl2-image-2.0-0",
        [](SdlImageLib& lib, auto& sym) { MV_SDL_IMAGE_FUNCTIONS(MV_LIB_LOOKUP) }, error);
}

static Loaded<SdlTtfLib>& ttfLoaded() {
    static Loaded<SdlTtfLib> l;
    return l;
}

const SdlTtfLib* sdlTtfLibIfOpen() {
    std::lock_guard lock(ttfLoaded().mutex);
    return ttfLoaded().ok ? &ttfLoaded().lib : nullptr;
}

const SdlTtfLib* sdlTtfLib(std::string* error) {
    Loaded<SdlTtfLib>& l = ttfLoaded();
    return open(
        l, "libSDL2_ttf-2.0.so.0", "libsdl2-ttf-2.0-0",
        [](SdlTtfLib& lib, auto& sym) { MV_SDL_TTF_FUNCTIONS(MV_LIB_LOOKUP) }, error);
}

const SdlMixerLib* sdlMixerLib(std::string* error) {
    static Loaded<SdlMixerLib> l;
    return open(
        l, "libSDL2_mixer-2.0.so.0", "libsdl2-mixer-2.0-0",
        [](SdlMixerLib& lib, auto& sym) { MV_SDL_MIXER_FUNCTIONS(MV_LIB_LOOKUP) }, error);
}

const CurlLib* curlLib(std::string* error) {
    static Loaded<CurlLib> l;
    return open(
        l, "libcurl.so.4", "libcurl4", [](CurlLib& lib, auto& sym) { MV_CURL_FUNCTIONS(MV_LIB_LOOKUP) },
        error);
}

} // namespace engine
