#pragma once
// The engine's bridge to the host's Java side.
//
// - The JavaVM is kept from JNI_OnLoad, which the VM calls when it loads the
//   library. Every call gets the JNIEnv of the current thread afresh (a
//   thread the VM does not know yet is attached, and detached when it ends).
// - Lookups go by class path ("org/starfall/game/StarfallActivity"), method
//   name and type signature. A failed lookup clears the exception the VM
//   raised for it and answers false, so the caller can carry on; nothing is
//   left pending for the next JNI call.
// - Texts cross as UTF-8. NewStringUTF expects the VM's *modified* UTF-8,
//   which garbles characters outside the Basic Multilingual Plane and
//   rejects some valid texts; newStringFromUtf8 goes through new String(byte[],
//   "UTF-8") instead, so any valid UTF-8 arrives unchanged.

#include <jni.h>

namespace engine {

struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;  // a local reference: release with releaseMethodInfo
  jmethodID methodID = nullptr;
};

class JniHelper {
 public:
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();
  // The current thread's environment, or null when there is no VM.
  static JNIEnv* getEnv();

  // Finds the static method; on failure info is left empty and false comes back.
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                  const char* signature);
  static void releaseMethodInfo(JniMethodInfo& info);

  // A Java string with the text of utf8 (null reads as ""), or null when the VM
  // could not make one (out of memory; the exception is cleared). The caller
  // deletes the local reference.
  static jstring newStringFromUtf8(JNIEnv* env, const char* utf8);

  // Clears a pending Java exception; true when there was one.
  static bool clearPendingException(JNIEnv* env);
};

}  // namespace engine
