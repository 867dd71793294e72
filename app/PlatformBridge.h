#pragma once
// Calls into the host application: analytics events and toast messages.
// Fire-and-forget: nothing waits for the host or acts on its answer, and a
// host that lacks a method makes the call a no-op. Main thread only.
//
// Event names the screens send (short ASCII): "main_enter", "main_new",
// "main_continue", "magic_shop", "mobi_back", "game_bomb", "game_color",
// "game_fresh", "game_success", "game_fail", "buy_item_bomb",
// "buy_item_paint", "buy_item_rainbow", "pause_continue", "pause_2main".

extern "C" {
// Implemented by each host (android/ through JNI, desktop/ in process).
// Records one analytics event; true when the host took it. Texts are UTF-8
// and are not modified, whatever the missing const says.
bool umengEventTrack(char* eventName);
// Shows text (UTF-8) as a short toast over the game.
void toastForGame(char* text);
}

// Sends one analytics event; the host's answer is dropped.
void umengEvent(char* eventName);
// Shows text as a toast on the host.
void doToastByJni(char* text);
// Called with the stage and total score when a stage is won. Deliberately
// sends nothing to the host.
void umengStageTrack(int stage, int score);

// The screens pass literals; the host never writes through the pointer.
inline void umengEvent(const char* eventName) { umengEvent(const_cast<char*>(eventName)); }
inline void doToastByJni(const char* text) { doToastByJni(const_cast<char*>(text)); }
