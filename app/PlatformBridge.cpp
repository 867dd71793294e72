/*
 * Passes event names and toast texts straight to the host's functions, uncopied.
 */
#include "app/PlatformBridge.h"

void umengEvent(char* eventName) { umengEventTrack(eventName); }

void doToastByJni(char* text) { toastForGame(text); }

void umengStageTrack(int, int) {}
