#include "engine/web/WebAudioEngine.h"

#include "WebPage.h"

namespace engine::web {

WebAudioEngine::WebAudioEngine() { web_audio_start(); }

void WebAudioEngine::preloadEffect(const std::string& path) { web_audio_preload(path.c_str()); }

void WebAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  music = path;
  web_audio_play_music(path.c_str(), loop ? 1 : 0);
}

// Streamed music keeps nothing once it stops, so there is nothing more to release.
void WebAudioEngine::stopBackgroundMusic(bool) {
  music.reset();
  web_audio_stop_music();
}

unsigned WebAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  web_audio_play_effect(path.c_str(), loop ? 1 : 0, pitch, pan, gain);
  unsigned handle = nextHandle++;
  if (nextHandle == 0) nextHandle = 1;
  return handle;
}

}  // namespace engine::web
