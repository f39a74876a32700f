// Build step, run by hand through the regenerate_icons target: draws the application's icon
// files for every platform from the monogram the window icon is drawn with.
//   quillora-icon-render --output <folder>
// writes <folder>/linux/*.png, <folder>/macos/icon.icns and <folder>/windows/icon.ico.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "images/png_encoder.hpp"
#include "shell/identity/monogram.hpp"
#include "shell/tools/icon_containers.hpp"

namespace fs = std::filesystem;
namespace icons = quillora::shell::icons;

namespace {

struct LinuxFile {
  std::string_view name;
  int size;
};
constexpr LinuxFile kLinuxFiles[] = {{"icon.png", 512},      {"16x16.png", 16},    {"24x24.png", 24},
                                     {"32x32.png", 32},      {"48x48.png", 48},    {"64x64.png", 64},
                                     {"128x128.png", 128},   {"256x256.png", 256}, {"512x512.png", 512},
                                     {"128x128@2x.png", 256}};

constexpr int kWindowsSizes[] = {16, 20, 24, 32, 40, 48, 64, 72, 96, 128, 256};
constexpr int kWindowsPngFrom = 256;  // larger images go in as PNG, as Windows expects

struct MacEntry {
  std::string_view type;
  int size;
};
// Several types share a pixel size, such as ic08 and ic13 at 256; each needs its own entry, but
// the renderer hands both the same PNG.
constexpr MacEntry kMacEntries[] = {{"icp4", 16},  {"icp5", 32},  {"icp6", 64},   {"ic07", 128},
                                    {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}, {"ic11", 32},
                                    {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};

// Each size is drawn and encoded once.
class Renderer {
 public:
  // Returns a reference into the map. Map nodes do not move when other sizes are added, so the
  // reference holds as long as the Renderer lives.
  const icons::SquareImage& image(int size) {
    // A size seen for the first time gets a default image whose size is 0, which marks it as not
    // yet drawn.
    auto& slot = images_[size];
    if (slot.size == 0) {
      slot.size = size;
      // Four bytes a pixel: 1024 pixels square takes 4,194,304 bytes. The buffer must have its
      // full length before the monogram is drawn into it.
      slot.rgba.resize(std::size_t(size) * size * 4);
      quillora::shell::draw_monogram(size, slot.rgba);
    }
    return slot;
  }

  const std::string& png(int size) {
    auto& slot = pngs_[size];
    // An empty string means not yet encoded; if encoding throws, the slot stays empty.
    if (slot.empty()) {
      const auto& drawn = image(size);
      quillora::images::Image picture(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size),
                                      quillora::images::PixelLayout::rgba8);
      // The picture is made with the same side and four-byte RGBA layout, so the drawn bytes fit
      // as they are.
      std::copy(drawn.rgba.begin(), drawn.rgba.end(), picture.data());
      auto encoded = quillora::images::encode_png(picture);
      if (!encoded) throw std::runtime_error("PNG encoding failed at " + std::to_string(size) + " pixels");
      slot = std::move(*encoded);
    }
    return slot;
  }

 private:
  std::map<int, icons::SquareImage> images_;
  std::map<int, std::string> pngs_;
};

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes first, so the check below also catches a write that fails
  // only then, as on a full disk.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Writes the Linux files, then the Mac container, then the Windows one. A failure throws and
// leaves the files already written in place.
void render_all(const fs::path& output) {
  Renderer renderer;
  for (const auto& file : kLinuxFiles) write_file(output / "linux" / file.name, renderer.png(file.size));

  std::vector<icons::IcnsEntry> mac;
  for (const auto& entry : kMacEntries) mac.push_back({std::string(entry.type), renderer.png(entry.size)});
  write_file(output / "macos" / "icon.icns", icons::icns_file(mac));

  std::vector<icons::IcoImage> windows;
  for (int size : kWindowsSizes) {
    // The entry keeps a pointer into the renderer, which must therefore outlive the ico_file call.
    // At 128 the PNG is left empty and ico_file builds a bitmap; at 256 the PNG is stored instead.
    windows.push_back({&renderer.image(size), size >= kWindowsPngFrom ? renderer.png(size) : std::string()});
  }
  write_file(output / "windows" / "icon.ico", icons::ico_file(windows));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  // Wrong arguments end with status 2, a failed drawing or write with 1, so a calling script can
  // tell them apart.
  if (args.size() != 2 || args[0] != "--output") {
    std::cerr << "usage: quillora-icon-render --output <folder>\n";
    return 2;
  }
  try {
    render_all(fs::path(args[1]));
  } catch (const std::exception& e) {
    std::cerr << "quillora-icon-render: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
