// The native start-up hook: the engine's Java glue calls it once, after it has
// made the drawing surface, when the host application starts the engine.

#include <jni.h>

#include "app/AppDelegate.h"
#include "engine/base/Log.h"
#include "engine/native/DataDirectory.h"
#include "engine/native/NativePlatform.h"

// The delegate registers itself as the process's application when it is
// constructed and lives until the process ends: nothing keeps the pointer.
extern "C" JNIEXPORT void engine_android_app_init(JNIEnv*, jobject) {
  engine::log(engine::LogLevel::Debug, "main", "engine_android_app_init: creating the application delegate");
  engine::native::installNativePlatform(engine::native::defaultDataDirectory());
  new AppDelegate();
}
