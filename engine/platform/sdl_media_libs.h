/*
 * Turns lists of C functions into structs of typed function pointers, one struct per library. A
 * list macro takes another macro X and applies it to its (field, function) pairs; MV_LIB_FIELD is
 * the X that declares a member, so X(load, IMG_Load) becomes decltype(&IMG_Load) load;. Callers
 * get a table from its accessor, check it for null and call through the fields. The library
 * headers are needed to compile, but decltype does not evaluate its operand, so naming a function
 * here creates no link dependency.
 */
#pragma once

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <curl/curl.h>

#include <string>

namespace engine {

// One list per library: each entry is (field, function); the table has a pointer per entry.
#define MV_LIB_FIELD(field, fn) decltype(&fn) field;

// The SDL picture, font and mixer libraries and the HTTP library are opened on first use rather than
// linked, so a run that draws, plays and fetches nothing (the simulator, most tests) never loads them, nor
// the sixty-odd codec, font shaping, sound server and TLS libraries behind them. Each call returns the
// library's functions, or null with the reason (naming the package to install) when the library cannot be
// opened.

#define MV_SDL_IMAGE_FUNCTIONS(X)                                                                            \
    X(load, IMG_Load)                                                                                        \
    X(loadSvgRw, IMG_LoadSVG_RW)
// load takes a file path, while loadSvgRw reads an SDL_RWops that is already open, so SVG data in
// memory needs no file. Either returns a new SDL_Surface that the caller frees, or null on
// failure.
struct SdlImageLib {
    MV_SDL_IMAGE_FUNCTIONS(MV_LIB_FIELD)
};
// The reason is optional: with the default null pointer a caller learns only whether a table came
// back. The table is const, so callers can use its pointers but not replace them.
const SdlImageLib* sdlImageLib(std::string* error = nullptr);

#define MV_SDL_TTF_FUNCTIONS(X)                                                                              \
    X(init, TTF_Init)                                                                                        \
    X(wasInit, TTF_WasInit)                                                                                  \
    X(quit, TTF_Quit)                                                                                        \
    X(openFontIndex, TTF_OpenFontIndex)                                                                      \
    X(closeFont, TTF_CloseFont)                                                                              \
    X(setFontHinting, TTF_SetFontHinting)                                                                    \
    X(setFontSize, TTF_SetFontSize)                                                                          \
    X(fontAscent, TTF_FontAscent)                                                                            \
    X(fontDescent, TTF_FontDescent)                                                                          \
    X(fontLineSkip, TTF_FontLineSkip)                                                                        \
    X(glyphIsProvided32, TTF_GlyphIsProvided32)                                                              \
    X(glyphMetrics32, TTF_GlyphMetrics32)                                                                    \
    X(renderGlyph32Blended, TTF_RenderGlyph32_Blended)
// init has to succeed before a font is opened, and fonts are closed before quit. The calls with 32
// in their name take a full 32-bit code point, so characters above U+FFFF can be drawn too.
struct SdlTtfLib {
    MV_SDL_TTF_FUNCTIONS(MV_LIB_FIELD)
};
// This call may open the library, so code that only wants to clean up should ask sdlTtfLibIfOpen
// instead.
const SdlTtfLib* sdlTtfLib(std::string* error = nullptr);
// The font library if it was opened already (never opens it).
const SdlTtfLib* sdlTtfLibIfOpen();

// An entry must name a real function of the header: a function-like macro has no address, so
// MV_LIB_FIELD could not compile it.
#define MV_SDL_MIXER_FUNCTIONS(X)                                                                            \
    X(openAudio, Mix_OpenAudio)                                                                              \
    X(closeAudio, Mix_CloseAudio)                                                                            \
    X(allocateChannels, Mix_AllocateChannels)                                                                \
    X(reserveChannels, Mix_ReserveChannels)                                                                  \
    X(loadWavRw, Mix_LoadWAV_RW)                                                                             \
    X(freeChunk, Mix_FreeChunk)                                                                              \
    X(playChannel, Mix_PlayChannel)                                                                          \
    X(haltChannel, Mix_HaltChannel)                                                                          \
    X(volume, Mix_Volume)                                                                                    \
    X(playing, Mix_Playing)                                                                                  \
    X(loadMusic, Mix_LoadMUS)                                                                                \
    X(freeMusic, Mix_FreeMusic)                                                                              \
    X(playMusic, Mix_PlayMusic)                                                                              \
    X(haltMusic, Mix_HaltMusic)                                                                              \
    X(volumeMusic, Mix_VolumeMusic)                                                                          \
    X(playingMusic, Mix_PlayingMusic)
// Sound effects are chunks played on numbered channels; music is a separate stream with its own
// volume and halt calls. openAudio comes before loadWavRw, which converts samples to the format of
// the opened device.
struct SdlMixerLib {
    MV_SDL_MIXER_FUNCTIONS(MV_LIB_FIELD)
};
// A non-null table means only that the functions can be called; the sound device still needs a
// successful openAudio.
const SdlMixerLib* sdlMixerLib(std::string* error = nullptr);

// The curl header may also define some of these names as function-like macros. No opening
// parenthesis follows them here, so they stay plain function names whose address can be taken.
#define MV_CURL_FUNCTIONS(X)                                                                                 \
    X(globalInit, curl_global_init)                                                                          \
    X(globalCleanup, curl_global_cleanup)                                                                    \
    X(easyInit, curl_easy_init)                                                                              \
    X(easySetopt, curl_easy_setopt)                                                                          \
    X(easyPerform, curl_easy_perform)                                                                        \
    X(easyGetinfo, curl_easy_getinfo)                                                                        \
    X(easyCleanup, curl_easy_cleanup)                                                                        \
    X(easyStrerror, curl_easy_strerror)
// easySetopt and easyGetinfo are variadic, and calls through a pointer bypass the type checks of
// curl's own macros. Arguments must therefore have the exact type the option expects, such as 1L
// rather than 1 for a long.
struct CurlLib {
    MV_CURL_FUNCTIONS(MV_LIB_FIELD)
};
// Getting the table does not initialise libcurl: the caller runs globalInit before its first
// transfer and globalCleanup after its last.
const CurlLib* curlLib(std::string* error = nullptr);

} // namespace engine
