/*
 * Keeps the process's one JavaVM pointer and gives each thread its own JNIEnv from it. Method
 * lookup goes through getEnv, and a thread attached there is marked with a thread-specific key
 * whose destructor detaches it at its end. Local references made here are either released here or
 * handed to the caller.
 */
#include "JniHelper.h"

#include <cstring>
#include <pthread.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

JavaVM* javaVM = nullptr;
// Holds a value only on threads that getEnv attached itself.
pthread_key_t attachedThreadKey;
pthread_once_t attachedThreadKeyOnce = PTHREAD_ONCE_INIT;

// A thread we attached is detached when it ends, as the VM requires.
void detachThread(void*) {
  if (javaVM) javaVM->DetachCurrentThread();
}

void makeAttachedThreadKey() { pthread_key_create(&attachedThreadKey, detachThread); }

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { javaVM = vm; }

JavaVM* JniHelper::getJavaVM() { return javaVM; }

JNIEnv* JniHelper::getEnv() {
  // Null until JNI_OnLoad has stored the VM.
  if (!javaVM) return nullptr;
  JNIEnv* env = nullptr;
  jint state = javaVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  // A thread the VM already knows leaves here without the key being set, so detachThread will not
  // detach a thread that Java owns.
  if (state == JNI_OK) return env;
  if (state != JNI_EDETACHED) {
    log(LogLevel::Error, "jni", "cannot get the Java environment (error %d)", static_cast<int>(state));
    return nullptr;
  }
  if (javaVM->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    log(LogLevel::Error, "jni", "cannot attach this thread to the Java VM");
    return nullptr;
  }
  pthread_once(&attachedThreadKeyOnce, makeAttachedThreadKey);
  // pthread runs the key's destructor only for a non-null value; env serves as that mark.
  pthread_setspecific(attachedThreadKey, env);
  return env;
}

bool JniHelper::clearPendingException(JNIEnv* env) {
  if (!env->ExceptionCheck()) return false;
  env->ExceptionClear();
  return true;
}

// On success info owns a local reference to the class, which the caller gives back through
// releaseMethodInfo. env and the reference belong to the current thread, so info must not be
// passed to another.
bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
  info = JniMethodInfo{};
  JNIEnv* env = getEnv();
  if (!env) return false;
  jclass classID = env->FindClass(className);
  if (!classID) {
    clearPendingException(env);
    log(LogLevel::Debug, "jni", "no class %s", className);
    return false;
  }
  jmethodID methodID = env->GetStaticMethodID(classID, methodName, signature);
  if (!methodID) {
    clearPendingException(env);
    env->DeleteLocalRef(classID);
    log(LogLevel::Debug, "jni", "no static method %s%s in %s", methodName, signature, className);
    return false;
  }
  info = JniMethodInfo{env, classID, methodID};
  return true;
}

// Empties info afterwards, so a second call, or one after a failed lookup, does nothing.
void JniHelper::releaseMethodInfo(JniMethodInfo& info) {
  if (info.env && info.classID) info.env->DeleteLocalRef(info.classID);
  info = JniMethodInfo{};
}

jstring JniHelper::newStringFromUtf8(JNIEnv* env, const char* utf8) {
  const char* text = utf8 ? utf8 : "";
  auto length = static_cast<jsize>(std::strlen(text));
  jbyteArray bytes = env->NewByteArray(length);
  // Each step runs only if the one before gave a result, because most JNI calls are not allowed
  // while an exception is pending. A failure leaves charset null and drops through to the cleanup.
  jclass stringClass = bytes ? env->FindClass("java/lang/String") : nullptr;
  jmethodID constructor = stringClass ? env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V") : nullptr;
  jstring charset = constructor ? env->NewStringUTF("UTF-8") : nullptr;
  jstring result = nullptr;
  if (charset) {
    env->SetByteArrayRegion(bytes, 0, length, reinterpret_cast<const jbyte*>(text));
    result = static_cast<jstring>(env->NewObject(stringClass, constructor, bytes, charset));
  }
  if (clearPendingException(env)) {
    log(LogLevel::Warning, "jni", "could not make a Java string of %d bytes", static_cast<int>(length));
    if (result) env->DeleteLocalRef(result);
    result = nullptr;
  }
  // An attached native thread has no return to Java that would free its local references, so they
  // would pile up there until it detaches.
  for (jobject local : {static_cast<jobject>(charset), static_cast<jobject>(stringClass), static_cast<jobject>(bytes)})
    if (local) env->DeleteLocalRef(local);
  return result;
}

}  // namespace engine

// Called by the VM when it loads the library.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  engine::JniHelper::setJavaVM(vm);
  // The same version that getEnv asks for.
  return JNI_VERSION_1_6;
}
