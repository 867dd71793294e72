// The desktop host: starts the engine like the phone's host glue does (a view
// of the device's screen size, then the game's application) and runs it in a
// window, off-screen or headless, optionally from a script.

#include <chrono>
#include <iostream>
#include <memory>

#include "app/AppDelegate.h"
#include "desktop/AudioRecorder.h"
#include "desktop/DesktopBridge.h"
#include "desktop/Options.h"
#include "desktop/Runner.h"
#include "desktop/StorageNotice.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/native/DataDirectory.h"
#include "engine/native/NativePlatform.h"
#include "engine/native/ProfileLock.h"
#include "engine/platform/Backend.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Clock.h"
#include "desktop/Platform.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = desktop::parseOptions(argc, argv, &error);
  if (!options) {
    std::cerr << "error: " << error << "\n" << desktop::usageText();
    return 2;
  }
  if (options->showHelp) {
    std::cout << desktop::usageText();
    return 0;
  }

  if (!options->resourceDirectory.empty()) engine::FileUtils::shared().setResourceRoot(options->resourceDirectory);
  std::string dataDirectory =
      options->dataDirectory ? *options->dataDirectory : engine::native::defaultDataDirectory();
  std::string whyNot;
  if (!engine::native::prepareDataDirectory(dataDirectory, &whyNot)) {
    std::cerr << "error: cannot use the data folder " << dataDirectory << ": " << whyNot << "\n";
    return 2;
  }
  // Held until the process ends. Two games on one profile would each spend
  // the diamonds the other had already spent.
  static engine::native::ProfileLock profileLock =
      engine::native::ProfileLock::take(dataDirectory, std::chrono::seconds(2));
  if (profileLock.state() == engine::native::ProfileLock::State::HeldElsewhere) {
    std::cerr << "error: another Starfall is already using the data folder " << dataDirectory << "\n";
    return 2;
  }
  if (profileLock.state() == engine::native::ProfileLock::State::Unavailable) {
    engine::log(engine::LogLevel::Warning, "profile", "%s; a second game on this data folder would not be stopped",
                profileLock.whyNot().c_str());
  }
  engine::native::installNativePlatform(dataDirectory);
  // Opened now, so that a store that cannot keep progress is known (and
  // logged) before the first screen.
  engine::KeyValueStore::shared().reopen();
  desktop::setEventLogFolder(dataDirectory);
  if (options->clockEpoch) engine::Clock::shared().fixWallClock(*options->clockEpoch);

  std::unique_ptr<engine::Backend> backend = desktop::createBackend(*options, &error);
  if (!backend) {
    std::cerr << "error: " << error << "\n";
    return 2;
  }
  engine::BackendConfig config;
  config.framePixels = engine::Size(static_cast<float>(options->screenWidth), static_cast<float>(options->screenHeight));
  // Only a window makes sound: off-screen runs are for shots and tests.
  config.withAudio = options->mode == desktop::Options::Mode::Window;
  desktop::describeWindow(&config, dataDirectory);
  if (!backend->open(config)) {
    std::cerr << "error: cannot open the display\n";
    return 2;
  }

  desktop::installAudioRecorder();

  // As on the phone, the view exists before the game's application starts.
  engine::Director& director = engine::Director::getInstance();
  director.setOpenGLView(engine::GLView::createWithFrameSize("Starfall", config.framePixels));
  auto* app = new AppDelegate();  // lives until the process ends, as on the phone
  app->applicationDidFinishLaunching();
  desktop::noticeUnsavedProgress();

  desktop::Runner runner(*backend);
  int status = 0;
  if (options->scriptPath.empty()) {
    status = runner.runInteractive();
  } else if (options->scriptPath == "-") {
    status = runner.runScript(std::cin);
  } else {
    status = runner.runScriptFile(options->scriptPath);
  }
  // Whatever the last frame let go of (a dialog closed by its own button) is freed now.
  engine::AutoreleasePool::shared().drain();
  std::cout.flush();
  return status;
}
