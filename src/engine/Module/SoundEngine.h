#pragma once

// Sound, reached through one process-wide sound engine. The only engine is
// the silent one: its sounds do nothing and report neutral values.

#include <Vex/AutoPtr.h>
#include <Vex/Module.h>

#include <string>

// A playing sound. Sounds belong to the engine that made them: callers may
// keep and change them while the engine lives, and never delete them.
class Sound {
public:
  virtual ~Sound() {}

  virtual bool IsFinished() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual float GetVolume() const = 0;
  virtual float GetPan() const = 0;
  virtual float GetTime() const = 0;   // seconds since the start
  virtual float GetPitch() const = 0;  // playback speed factor
  virtual float GetRange() const = 0;  // distance of full volume

  // Setters return the sound, so calls chain.
  virtual Sound* SetVolume(float volume) = 0;
  virtual Sound* SetPan(float pan) = 0;
  virtual Sound* SetTime(float seconds) = 0;
  virtual Sound* SetPitch(float pitch) = 0;
  virtual Sound* SetLooping(bool looping) = 0;

  // Fades the sound out over the given seconds and ends it.
  virtual void Stop(float fadeSeconds) = 0;
};

// The sound of an audible engine. No engine here makes sound, so nothing
// implements or creates one; it stands for the sounds such an engine plays.
class SoundConcrete : public Sound {};

// The sound engine, a module. Constructing one makes it the current engine
// when there is none; destroying the current one leaves none.
class SoundEngine : public Vex::Module {
public:
  SoundEngine();
  ~SoundEngine() override;

  virtual void SetMasterVolume(float volume) = 0;
  // Plays a sound file; `flag` is reserved and passed as 0.
  virtual Sound* Play(const std::string& name, float volume, int flag) = 0;
  // Loads a sound ahead of its first use; returns 0 when nothing was loaded.
  virtual int Preload(const std::string& name, int flag);
  // Plays a sound file at a position in the world.
  virtual Sound* PlayAt(const std::string& name, float x, float y, float z, float volume, int flag) = 0;
};

// The silent sound: finished, not playing, full volume, centred, at its
// start, normal pitch, unit range; its setters change nothing.
class SoundNullImpl : public Sound {
public:
  bool IsFinished() const override { return true; }
  bool IsPlaying() const override { return false; }
  float GetVolume() const override { return 1.0f; }
  float GetPan() const override { return 0.0f; }
  float GetTime() const override { return 0.0f; }
  float GetPitch() const override { return 1.0f; }
  float GetRange() const override { return 1.0f; }
  Sound* SetVolume(float) override { return this; }
  Sound* SetPan(float) override { return this; }
  Sound* SetTime(float) override { return this; }
  Sound* SetPitch(float) override { return this; }
  Sound* SetLooping(bool) override { return this; }
  void Stop(float) override {}
};

// The silent engine. Both ways of playing return its one silent sound, so
// that callers which ignore the result lose nothing.
class SoundEngineNullImpl : public SoundEngine {
public:
  SoundEngineNullImpl();

  void Update(Vex::uint) override {}
  const char* GetName() const override { return "SoundEngine (NULL)"; }
  void SetMasterVolume(float) override {}
  Sound* Play(const std::string& name, float volume, int flag) override;
  Sound* PlayAt(const std::string& name, float x, float y, float z, float volume, int flag) override;

private:
  Vex::AutoPtr<Sound> silence;
};

// A new silent engine, whatever the flag; owned by the caller (as a module it
// is normally handed to the module manager).
SoundEngine* CreateSoundEngine(bool audible);
// The current engine; there must be one.
SoundEngine* GetSoundEngine();
