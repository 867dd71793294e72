#pragma once
// Sound on a web page, through Web Audio: the browser decodes the Ogg files
// (each effect once, when preloaded), music streams from its file and loops,
// effects take gain, pan and pitch.
//
// - Browsers allow sound only after a gesture: the audio context starts
//   suspended and resumes at the first pointer press, touch end or key press.
//   Effects asked for before that are dropped; music waits and starts then.
// - Whether music is playing is what the game was told, as on the desktop: from
//   playBackgroundMusic until stopBackgroundMusic, audible or not.
// - For tests the page sees window.starfall.audio: the context's state, the
//   file names of the effects that really started, and the music's file name.

#include <optional>
#include <string>

#include "engine/media/AudioEngine.h"

namespace engine::web {

class WebAudioEngine : public AudioEngine {
 public:
  WebAudioEngine();

  void preloadEffect(const std::string& path) override;
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData = false) override;  // nothing is kept either way
  bool isBackgroundMusicPlaying() const override { return music.has_value(); }
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;

 private:
  std::optional<std::string> music;
  unsigned nextHandle = 1;
};

}  // namespace engine::web
