// The window's beep. The sound device is looked for only when it may be
// needed: loading the sound libraries and reading their configuration costs
// a run that never beeps (a key script, the animation) as much as a good
// part of its window's start, so it waits until the program sits idle or
// beeps. It is looked for on a thread of its own (a sound server can take
// seconds to answer, or never does), and a beep asked for meanwhile sounds
// once the device is found, unless that is too late to go with what asked
// for it.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace spiral {

class WindowSound {
 public:
  // ask_to_look and ask_to_play have the window thread call Look and Play;
  // each says whether it could ask (any thread).
  WindowSound(std::function<bool()> ask_to_look, std::function<bool()> ask_to_play)
      : ask_to_look_(std::move(ask_to_look)), ask_to_play_(std::move(ask_to_play)) {}

  // Main thread, as the window opens: nothing has been looked for.
  void Reset();
  // Any thread: the device is to be looked for, once.
  void AskToLook();
  // Main thread: one beep, now if the device is open, else once it is.
  void Beep();

  // Window thread: starts looking for the device, once.
  void Look();
  // Window thread: plays the beep, unless one is sounding still.
  void Play();
  // What is still at work when the window shuts down.
  enum class Left {
    kNothing,  // SDL may be shut down whole
    kDevice,   // the device is open, with SDL's audio: the process's end closes it
    kLooking,  // the look is still at work, using SDL: nothing of SDL may be shut down
  };
  // Window thread, at the window's end: the end never waits for the look,
  // nor for the device (closing it waits for its thread to finish a buffer,
  // tens of milliseconds); what is left is left to the process's end.
  Left ShutDown();
  // The look was left running at the end.
  bool look_left() const { return look_left_; }

 private:
  void Probe();
  void Open();

  std::function<bool()> ask_to_look_, ask_to_play_;
  std::atomic<bool> asked_{false};      // the window thread was asked to look
  std::atomic<bool> has_audio_{false};  // the look opened a device
  std::atomic<bool> look_done_{false};  // the look's thread has finished
  std::atomic<bool> play_sent_{false};  // a play is on its way to the window thread
  // When a beep was asked for before the device was open; 0 if none waits.
  std::atomic<uint64_t> beep_waiting_us_{0};
  std::atomic<bool> look_left_{false};
  // Window thread.
  SDL_Thread* look_ = nullptr;
  bool look_started_ = false;
  // Set by the look before has_audio_, then read by the window thread.
  SDL_AudioDeviceID device_ = 0;
  std::vector<int16_t> beep_;  // one beep at the device's rate
};

}  // namespace spiral
