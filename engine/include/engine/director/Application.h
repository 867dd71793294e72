#pragma once
// The game's side of the application life cycle. The game derives one class
// from Application; constructing it registers it as the process's
// application, and the host calls the three callbacks.

namespace engine {

class Application {
 public:
  static Application* getInstance() { return instance; }
  virtual ~Application();

  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

 protected:
  Application();

 private:
  static Application* instance;
};

}  // namespace engine
