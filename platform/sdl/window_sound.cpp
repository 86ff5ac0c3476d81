#include "platform/sdl/window_sound.h"

#include <dlfcn.h>

#include <chrono>

#include "platform/native/process.h"
#include "platform/native/stderr_capture.h"
#include "platform/sdl/sdl_library.h"

namespace spiral {
namespace {

constexpr int kBeepHz = 800;
constexpr int kBeepMs = 150;
// A beep asked for while the device is being found sounds once it is,
// unless that is later than this.
constexpr uint64_t kLatestBeepUs = 300000;

uint64_t NowUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The ALSA library's report of each failed step, to standard error, while a
// missing sound card is simply no beep.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Silences the ALSA library, which SDL loads when it looks for a sound
// device, before SDL looks. Its handler is per process, so this does not
// touch standard error, which other threads go on using.
void SilenceAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;  // SDL will find no ALSA either
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(IgnoreAlsaError);
  // Kept loaded, so that the handler stays set for SDL's use of it.
}

}  // namespace

void WindowSound::Reset() {
  asked_ = false;
  look_started_ = false;
  look_done_ = false;
  play_sent_ = false;
  beep_waiting_us_ = 0;
}

void WindowSound::AskToLook() {
  if (!asked_.exchange(true) && !ask_to_look_()) asked_ = false;
}

void WindowSound::Beep() {
  if (!has_audio_) {
    if (look_done_) return;  // no sound device to be had
    // Sounds once the device is open; the look may have opened it just
    // now, in which case the beep is sent from here.
    beep_waiting_us_ = NowUs();
    AskToLook();
    if (!has_audio_) return;
  }
  if (!play_sent_.exchange(true) && !ask_to_play_()) play_sent_ = false;
}

void WindowSound::Look() {
  if (look_started_) return;
  look_started_ = true;
  // An SDL thread, so that what SDL keeps per thread is freed with it.
  look_ = SDL_CreateThread(
      [](void* self) {
        static_cast<WindowSound*>(self)->Probe();
        return 0;
      },
      "spiral-audio", this);
  if (!look_) look_done_ = true;  // no thread, no sound
}

void WindowSound::Probe() {
  // The sound libraries report on standard error what is only no beep (no
  // configuration, no server, a home folder they cannot write in): that is
  // held back and dropped, while the program's own lines pass on.
  StderrCapture capture;
  capture.Begin();
  SilenceAlsa();
  Open();
  capture.End();
  // The beep asked for meanwhile, unless so long ago that it would no
  // longer go with what asked for it.
  const uint64_t asked = beep_waiting_us_.exchange(0);
  if (has_audio_ && asked != 0 && NowUs() - asked <= kLatestBeepUs && !play_sent_.exchange(true) &&
      !ask_to_play_())
    play_sent_ = false;
  look_done_ = true;
}

void WindowSound::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 22050;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // A square wave; SDL converts it to whatever the device plays.
  const int samples = want.freq * kBeepMs / 1000;
  beep_.resize(samples);
  for (int i = 0; i < samples; ++i)
    beep_[i] = (static_cast<int64_t>(i) * 2 * kBeepHz / want.freq) % 2 ? -6000 : 6000;
  SDL_PauseAudioDevice(device_, 0);
  has_audio_ = true;
}

void WindowSound::Play() {
  play_sent_ = false;
  if (!has_audio_ || device_ == 0 || beep_.empty()) return;
  // A beep already sounding is not lengthened.
  if (SDL_GetQueuedAudioSize(device_) > 0) return;
  SDL_QueueAudio(device_, beep_.data(), static_cast<Uint32>(beep_.size() * sizeof(int16_t)));
}

WindowSound::Left WindowSound::ShutDown() {
  const bool looked = !look_ || look_done_;
  if (looked) {
    if (look_) SDL_WaitThread(look_, nullptr);
  } else {
    SDL_DetachThread(look_);
    look_left_ = true;
    NoteThreadLeftRunning();
  }
  look_ = nullptr;
  const bool sounding = looked && device_ != 0;
  if (sounding) NoteThreadLeftRunning();
  has_audio_ = false;
  if (!looked) return Left::kLooking;
  return sounding ? Left::kDevice : Left::kNothing;
}

}  // namespace spiral
