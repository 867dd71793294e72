#pragma once
// The game's one point of sound: the looping background music, seven effects
// addressed by number, and the sound switch that governs both.
//
// The switch is stored in plain form as the boolean "Sound" (missing reads
// as on). Content names are resolved to full paths with FileUtils before they
// reach the engine's audio engine; the manager keeps no audio data itself.
// Main thread only.
//
// Effects: 1 "NextGameRound.ogg" (stage won), 2 "Props_Bomb.ogg",
// 3 "Props_Paint.ogg", 4 "Props_Rainbow.ogg", 5 "readygo.ogg" (stars dealt),
// 6 "pop.ogg" (each popped star), 7 "combo_3.ogg" (target first passed).

class AudioManager {
 public:
  // The one manager, made on first use: preloads the effects, reads "Sound"
  // and applies it (music starts when it is on). Never destroyed.
  static AudioManager* ShareAudioManager();
  virtual ~AudioManager() = default;

  // Turns the switch on or off, starts or stops the music to match (music
  // already playing is not restarted) and stores the switch. Effects already
  // sounding play to their end.
  void setMusicOn(bool on);
  bool isMusicOn();

  // Starts "music.ogg" looping if the switch is on; else nothing.
  void playBackgroudMusic();
  // Stops the music, keeping it loaded.
  void stopBackgroundMusic();
  bool isBackgroundMusicPlaying();

  // Plays effect id (1..7) once, if the switch is on. Other ids are ignored.
  // The handle is not kept: an effect cannot be stopped once started.
  void playEffect(int id);

 protected:
  AudioManager();

 private:
  bool musicOn = false;

  static AudioManager* m_AudioManager;
};
