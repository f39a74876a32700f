#pragma once
// What a dictation session uses besides the API client and the slot. The program takes the defaults; tests
// shorten the opening limit, drive the clock and script the microphone.
#include <chrono>
#include <memory>

#include "dictation/audio_capture.hpp"
#include "dictation/loop_clock.hpp"

namespace quillora {

struct DictationOptions {
  std::chrono::milliseconds connect_timeout{20'000};
  std::shared_ptr<LoopClock> clock;  // none: the steady clock
  CaptureRunner capture;             // none: the default microphone
};

}  // namespace quillora
