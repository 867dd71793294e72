// Native entry points of the JVM test's driver (StarfallBridgeTest.java). Each
// calls one game function the way the game would, then reports whether a
// Java exception was left pending: returning to Java with one would throw it
// at the caller, so the check is made here, before that can happen.

#include <jni.h>

#include <string>
#include <vector>

#include "app/PlatformBridge.h"
#include "engine/base/Log.h"
#include "engine/director/Application.h"
#include "engine/native/SqliteKeyValueStore.h"
#include "profile/UserInfo.h"

extern "C" void engine_android_app_init(JNIEnv*, jobject);

namespace {

constexpr jint answeredFalse = 0;
constexpr jint answeredTrue = 1;
constexpr jint exceptionLeftPending = 2;

// NUL-terminated copy of a Java byte array: the game's texts are C strings.
std::string textOf(JNIEnv* env, jbyteArray bytes) {
  std::string text(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
  env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()), reinterpret_cast<jbyte*>(text.data()));
  return text;
}

jint outcome(JNIEnv* env, bool answer) {
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return exceptionLeftPending;
  }
  return answer ? answeredTrue : answeredFalse;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_StarfallBridgeTest_trackEvent(JNIEnv* env, jclass, jbyteArray name) {
  std::string text = textOf(env, name);
  bool answer = umengEventTrack(text.data());
  return outcome(env, answer);
}

JNIEXPORT jint JNICALL Java_StarfallBridgeTest_sendEvent(JNIEnv* env, jclass, jbyteArray name) {
  std::string text = textOf(env, name);
  umengEvent(text.data());
  return outcome(env, false);
}

JNIEXPORT jint JNICALL Java_StarfallBridgeTest_showToast(JNIEnv* env, jclass, jbyteArray utf8) {
  std::string text = textOf(env, utf8);
  doToastByJni(text.data());
  return outcome(env, false);
}

JNIEXPORT jint JNICALL Java_StarfallBridgeTest_trackStage(JNIEnv* env, jclass, jint stage, jint score) {
  umengStageTrack(stage, score);
  return outcome(env, false);
}

JNIEXPORT jint JNICALL Java_StarfallBridgeTest_addDiamond(JNIEnv* env, jclass, jbyteArray dataDirectory, jint stored,
                                                          jint amount) {
  engine::KeyValueStore::setShared(std::make_unique<engine::native::SqliteKeyValueStore>(textOf(env, dataDirectory)));
  UserInfo* profile = UserInfo::sharedUserInfo();
  profile->changeDiamond(stored);
  profile->addDiamond(amount);
  jint balance = profile->getDiamond();
  engine::KeyValueStore::shared().close();
  return env->ExceptionCheck() ? -1 : balance;
}

JNIEXPORT jstring JNICALL Java_StarfallBridgeTest_startEngine(JNIEnv* env, jclass) {
  std::string lines;
  engine::setLogSink([&lines](engine::LogLevel level, const std::string& tag, const std::string& message) {
    lines += (level == engine::LogLevel::Debug ? "D/" : "?/") + tag + " " + message + "\n";
  });
  engine_android_app_init(env, nullptr);
  engine::setLogSink(nullptr);
  if (engine::Application::getInstance()) lines += "application registered\n";
  return env->NewStringUTF(lines.c_str());
}

}  // extern "C"
