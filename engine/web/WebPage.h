#pragma once
// The JavaScript functions of library_web.js, as C++ sees them. Internal to
// the web backend. Strings are UTF-8; pointers handed back were allocated with
// malloc and are the caller's to free.

#include <cstddef>
#include <cstdint>

extern "C" {
double web_file_size(const char* path);
unsigned char* web_file_read(const char* path, std::size_t* size);
// 1 when the file has arrived, so reading it does not wait for the network;
// else 0, and the file is downloaded next.
int web_file_arrived(const char* path);

// *status: 0 found, 1 missing, 2 storage unusable.
char* web_storage_get(const char* key, int* status);
int web_storage_set(const char* key, const char* value);
int web_storage_remove(const char* key);
char* web_storage_keys();

void web_canvas_resize(int width, int height);
void web_canvas_put(const void* rgba, int width, int height, const int* rects, int count);
// 1 when shown through WebGL straight from the rasteriser's ARGB words; 0
// when the page has no WebGL (then web_canvas_put is the way).
int web_canvas_put_argb(const void* argb, int width, int height, const int* rects, int count);
// The worker that draws the 2D canvas: 1 when there is one for a picture of
// this size (it is set up on the first call), 0 when the page draws itself.
int web_worker_ready(int width, int height);
// 1 while the worker has frames enough to draw; web_on_presented is called
// each time it has drawn one.
int web_worker_behind();
// Rectangles [x, y, w, h] x count whose RGBA pixels lie one after another at
// `pixels`, pixelCount in all.
void web_worker_send(const void* pixels, int pixelCount, const int* rects, int count);
// 1 once the worker paints frames itself: they go as messages of `count`
// words (engine/raster/FrameMessage.h) through web_worker_send_frame. If it
// refuses one, or its painter cannot be had, web_on_painter_lost is called
// and this says 0 from then on.
int web_worker_paints();
// 1 while it paints or its painter is on its way.
int web_worker_will_paint();
void web_worker_send_frame(const std::uint32_t* words, std::size_t count);

void web_page_install();
void web_first_frame();
// web_on_idle(milliseconds) is called once, when the page next has time to
// spare, with about how long it has.
void web_when_idle();
void web_announce_event(const char* name);
void web_announce_toast(const char* text);

void web_audio_start();
void web_audio_preload(const char* path);
void web_audio_play_music(const char* path, int loop);
void web_audio_stop_music();
void web_audio_play_effect(const char* path, int loop, float pitch, float pan, float gain);
void web_audio_page_visible(int visible);
}
