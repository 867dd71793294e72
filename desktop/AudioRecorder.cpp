/*
 * Sits between the game and the real audio engine: play requests are noted by bare file name, then
 * forwarded. The dump section reads the recorder through one static pointer, so it adds nothing
 * until installAudioRecorder has run. Effects gather between dumps and are handed over once, while
 * music is a single current name.
 */
#include "desktop/AudioRecorder.h"

#include "desktop/Dump.h"

namespace desktop {
namespace {

AudioRecorder* installed = nullptr;

std::string fileName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[maybe_unused]] const bool registered = addDumpSection([](Json& dump) {
  if (!installed) return;
  dump["effects"] = installed->takeEffects();
  // Null unless a name is held and the engine still reports playing, so music that ended by itself
  // is not listed.
  dump["music"] = installed->music() && installed->isBackgroundMusicPlaying() ? Json(*installed->music()) : Json();
});

}  // namespace

void AudioRecorder::playBackgroundMusic(const std::string& path, bool loop) {
  musicName = fileName(path);
  inner->playBackgroundMusic(path, loop);
}

void AudioRecorder::stopBackgroundMusic(bool releaseData) {
  musicName.reset();
  inner->stopBackgroundMusic(releaseData);
}

unsigned AudioRecorder::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  if (dumpsExpected()) {
    effects.push_back(fileName(path));
  } else if (!effects.empty()) {
    // Swapping with a temporary gives the memory back too, which clear() need not do.
    std::vector<std::string>().swap(effects);
  }
  return inner->playEffect(path, loop, pitch, pan, gain);
}

std::vector<std::string> AudioRecorder::takeEffects() {
  std::vector<std::string> taken;
  taken.swap(effects);
  return taken;
}

AudioRecorder& installAudioRecorder() {
  std::unique_ptr<engine::AudioEngine> inner = engine::AudioEngine::takeShared();
  // The recorder keeps what the dump reports; a silent engine below it need
  // not remember the same effects again, for ever.
  if (auto* silent = dynamic_cast<engine::NullAudioEngine*>(inner.get())) silent->setKeepsEffects(false);
  auto recorder = std::make_unique<AudioRecorder>(std::move(inner));
  installed = recorder.get();
  engine::AudioEngine::setShared(std::move(recorder));
  return *installed;
}

}  // namespace desktop
