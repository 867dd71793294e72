// The game's two host calls on the phone: static methods of the host's main
// activity, reached through the engine's JNI bridge. The activity's class
// path is a build setting (STARFALL_ANDROID_ACTIVITY_CLASS).

#include <jni.h>

#include "JniHelper.h"
#include "app/PlatformBridge.h"

#ifndef STARFALL_ANDROID_ACTIVITY_CLASS
#error "STARFALL_ANDROID_ACTIVITY_CLASS must be defined by the build"
#endif

namespace {

constexpr const char* activityClass = STARFALL_ANDROID_ACTIVITY_CLASS;

// Calls activityClass.method(String) with text; false when the method is not
// there, the string could not be made or the host threw. A host exception
// is cleared: the game neither waits for nor acts on the host.
template <typename Call>
bool callWithText(const char* method, const char* signature, const char* text, Call call) {
  engine::JniMethodInfo info;
  if (!engine::JniHelper::getStaticMethodInfo(info, activityClass, method, signature)) return false;
  bool called = false;
  if (jstring argument = engine::JniHelper::newStringFromUtf8(info.env, text)) {
    called = call(info, argument);
    if (engine::JniHelper::clearPendingException(info.env)) called = false;
    info.env->DeleteLocalRef(argument);
  }
  engine::JniHelper::releaseMethodInfo(info);
  return called;
}

}  // namespace

extern "C" bool umengEventTrack(char* eventName) {
  return callWithText("umengEventAndroid", "(Ljava/lang/String;)Z", eventName,
                      [](engine::JniMethodInfo& info, jstring name) {
                        return info.env->CallStaticBooleanMethod(info.classID, info.methodID, name) == JNI_TRUE;
                      });
}

extern "C" void toastForGame(char* text) {
  callWithText("addMyToast", "(Ljava/lang/String;)V", text, [](engine::JniMethodInfo& info, jstring message) {
    info.env->CallStaticVoidMethod(info.classID, info.methodID, message);
    return true;
  });
}
