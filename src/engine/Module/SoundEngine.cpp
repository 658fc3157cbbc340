/*
 * Registers the first engine constructed as the process-wide one, and supplies a silent engine
 * whose play calls all return the same sound.
 */
#include <Vex/Module/SoundEngine.h>

#include <Vex/Assert.h>

namespace {

SoundEngine* gSoundEngine = nullptr;

} // namespace

SoundEngine::SoundEngine() {
  // A later engine does not replace a living one, nor does it take over when that one is
  // destroyed.
  if (!gSoundEngine) gSoundEngine = this;
}

SoundEngine::~SoundEngine() {
  if (gSoundEngine == this) gSoundEngine = nullptr;
}

int SoundEngine::Preload(const std::string&, int) { return 0; }

SoundEngineNullImpl::SoundEngineNullImpl() : silence(new SoundNullImpl()) {}

Sound* SoundEngineNullImpl::Play(const std::string&, float, int) { return silence.Get(); }

Sound* SoundEngineNullImpl::PlayAt(const std::string&, float, float, float, float, int) { return silence.Get(); }

SoundEngine* CreateSoundEngine(bool) { return new SoundEngineNullImpl(); }

SoundEngine* GetSoundEngine() {
  if (!(gSoundEngine)) VEX_ASSERT_FAILURE("src/engine/Module/SoundEngine", 504, "gSoundEngine");
  return gSoundEngine;
}
