#pragma once
// A known speech-like signal for the dictation walks, spoken into the test sound server's
// microphone (scripts/with-test-services.sh; support/microphone_feed.hpp): what is fed here is
// what the program records from the default source. Tests that feed that microphone hold the
// CTest lock "sound_server".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/microphone_feed.hpp"

namespace quillora::testing {

// The test sound server's address (for PULSE_SERVER), when this run has one.
std::optional<std::string> test_sound_server();

// `seconds` of the signal as 48 kHz stereo s16 frames (the microphone's format), the same on
// every call: a voiced sound (a 150 Hz fundamental with falling harmonics and a little noise)
// in syllables of 250 ms that never fall below a third of the peak, so no second of it is
// silence.
std::vector<std::int16_t> speech_signal(double seconds);

// Speaks ten seconds of the signal into the test microphone, over and over, until stopped or
// destroyed; nothing, with the reason in `error`, when the microphone cannot be reached.
std::unique_ptr<MicrophoneFeed> speak_into_test_microphone(std::string& error);

}  // namespace quillora::testing
