// The window's beep: the Linux window's short tone (800 Hz for 150 ms),
// through the wave output device, or the system's own sound where there is
// no device. Window thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace spiral {

class Win32Beep {
 public:
  Win32Beep() = default;
  ~Win32Beep();
  Win32Beep(const Win32Beep&) = delete;
  Win32Beep& operator=(const Win32Beep&) = delete;

  // Plays the tone, unless one is sounding still. The device is opened at
  // the first beep.
  void Play();
  // Closes the device; a tone still sounding is cut short.
  void Close();

 private:
  bool tried_ = false;
  void* device_ = nullptr;  // an HWAVEOUT
  void* header_ = nullptr;  // the WAVEHDR of the tone, prepared on device_
  std::vector<int16_t> tone_;
};

}  // namespace spiral
