// SDL_mixer is opened when the first sound is wanted, after the first frame,
// not when the program starts: it brings a dozen libraries the game never
// uses (MIDI synthesis, GLib, JACK, ...) that would otherwise be loaded and
// relocated before the window shows anything, and held all along.
//
// The program is not linked with it. These definitions stand for the mixer's
// functions the engine calls and forward to the library once it is open.
// When it cannot be opened, Mix_OpenAudio fails with the reason (Mix_GetError)
// and the engine runs silent, as without a sound card; nothing else is called
// before a successful Mix_OpenAudio.

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

namespace {

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

void* library() {
  static void* handle = [] {
    void* opened = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!opened) SDL_SetError("cannot load %s: %s", kLibrary, dlerror());
    return opened;
  }();
  return handle;
}

template <class Function>
Function* find(const char* name) {
  void* handle = library();
  return handle ? reinterpret_cast<Function*>(dlsym(handle, name)) : nullptr;
}

}  // namespace

// Each stand-in looks its function up once; `fallback` is what it answers
// without the library.
#define STARFALL_FORWARD(Result, name, parameters, arguments, fallback) \
  extern "C" Result SDLCALL name parameters {                          \
    static auto* real = find<Result parameters>(#name);                \
    if (!real) return fallback;                                        \
    return real arguments;                                             \
  }

STARFALL_FORWARD(int, Mix_Init, (int flags), (flags), 0)
STARFALL_FORWARD(void, Mix_Quit, (void), (), )
STARFALL_FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
                 (frequency, format, channels, chunksize), -1)
STARFALL_FORWARD(void, Mix_CloseAudio, (void), (), )
STARFALL_FORWARD(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels), 0)
STARFALL_FORWARD(int, Mix_AllocateChannels, (int count), (count), 0)
STARFALL_FORWARD(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)
STARFALL_FORWARD(Mix_Music*, Mix_LoadMUS, (const char* file), (file), nullptr)
STARFALL_FORWARD(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), )
STARFALL_FORWARD(void, Mix_FreeMusic, (Mix_Music * music), (music), )
STARFALL_FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)
STARFALL_FORWARD(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)
STARFALL_FORWARD(int, Mix_HaltChannel, (int channel), (channel), 0)
STARFALL_FORWARD(int, Mix_HaltMusic, (void), (), 0)
STARFALL_FORWARD(int, Mix_Playing, (int channel), (channel), 0)
STARFALL_FORWARD(int, Mix_PlayingMusic, (void), (), 0)
STARFALL_FORWARD(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
STARFALL_FORWARD(int, Mix_VolumeMusic, (int volume), (volume), 0)
STARFALL_FORWARD(int, Mix_MasterVolume, (int volume), (volume), 0)
STARFALL_FORWARD(int, Mix_SetPanning, (int channel, Uint8 left, Uint8 right), (channel, left, right), 0)
STARFALL_FORWARD(void, Mix_SetPostMix, (void(SDLCALL* mix)(void* data, Uint8* stream, int length), void* data),
                 (mix, data), )
