// The content files the game reads from its start until its first screen
// has been up for a while: what the web page downloads before it starts the
// game (the rest follows in the background). Recorded from the game itself on
// the headless engine, so the list follows the code instead of rotting.
//
// Usage: starfall_first_files RESOURCE_DIR [SECONDS]
// A fresh player (the sign-in dialog shows, as on a first visit) on a phone's
// screen; SECONDS (default 3) of game time after the launch. Prints the files
// read, relative to RESOURCE_DIR, one a line, in the order first read.

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/base/Ref.h"
#include "engine/native/FontconfigLocator.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/ResourceSource.h"
#include "engine/time/Clock.h"

namespace {

// The file system, noting every file whose bytes are asked for.
class RecordingSource : public engine::FileSystemSource {
 public:
  std::vector<std::string> files;

  std::optional<std::vector<unsigned char>> read(const std::string& path) override {
    note(path);
    return FileSystemSource::read(path);
  }
  std::optional<std::vector<unsigned char>> readPrefix(const std::string& path, std::size_t count) override {
    note(path);
    return FileSystemSource::readPrefix(path, count);
  }

 private:
  void note(const std::string& path) {
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
  }
};

}  // namespace

// The host calls the game makes; nothing to do with them here.
extern "C" bool umengEventTrack(char*) { return true; }
extern "C" void toastForGame(char*) {}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: " << argv[0] << " RESOURCE_DIR [SECONDS]\n";
    return 2;
  }
  std::string root = argv[1];
  double seconds = argc == 3 ? std::atof(argv[2]) : 3;
  engine::FileUtils::shared().setResourceRoot(root);
  auto owned = std::make_unique<RecordingSource>();
  RecordingSource* source = owned.get();
  engine::ResourceSource::setShared(std::move(owned));
  engine::FontLocator::setShared(std::make_unique<engine::native::FontconfigLocator>());
  engine::Clock::shared().fixWallClock(1767000000);

  engine::Director& director = engine::Director::getInstance();
  director.setOpenGLView(engine::GLView::createWithFrameSize("Starfall", engine::Size(1170, 2532)));
  auto* app = new AppDelegate();
  app->applicationDidFinishLaunching();
  for (int frame = 0; frame < seconds * 60; ++frame) director.mainLoop(1.0f / 60);
  engine::AutoreleasePool::shared().drain();

  std::string prefix = root + "/";
  for (const std::string& path : source->files) {
    if (path.compare(0, prefix.size(), prefix) == 0) std::cout << path.substr(prefix.size()) << "\n";
  }
  return 0;
}
