#pragma once
// Recording the default microphone (the sound server's default source, at its own rate and
// channels, whatever its sample format) into the session's audio queue, on a thread of its own.
#include <atomic>
#include <functional>
#include <memory>

#include "dictation/audio_channel.hpp"

namespace quillora {

// The body of the capture thread: records until `stop` is raised or capture fails; any
// failure raises `failure` before the sender is released.
void run_capture_thread(AudioSender sender, Flag stop, Flag failure);
// True when capture failed. Releases the sender on every path.
bool capture_audio(AudioSender sender, const Flag& stop, const Flag& failure);

// What the session loop starts after "ready"; tests put a scripted source here.
using CaptureRunner = std::function<void(AudioSender, Flag stop, Flag failure)>;

}  // namespace quillora
