#pragma once
// The icon containers of the other desktop platforms, built from already drawn images.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillora::shell::icons {

// A square image: size x size RGBA with straight alpha, rows from the top.
struct SquareImage {
  int size = 0;
  std::vector<std::uint8_t> rgba;
};

// One Windows icon image: stored as a 32-bit bitmap with its mask, or, when png is given, as
// that PNG file (which must be the same image).
struct IcoImage {
  const SquareImage* image = nullptr;
  std::string png;
};

// A Windows icon file holding the images in the order given (at most 256 pixels square).
std::string ico_file(std::span<const IcoImage> images);

// One entry of a Mac icon file: its four-letter type and its PNG file.
struct IcnsEntry {
  std::string type;
  std::string png;
};

std::string icns_file(std::span<const IcnsEntry> entries);

}  // namespace quillora::shell::icons
