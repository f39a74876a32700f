#include "shell/tools/icon_containers.hpp"

#include <cstddef>

namespace quillora::shell::icons {
namespace {

void put_le(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void put_be32(std::string& out, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A device-independent bitmap of twice the height (image, then mask), rows from the bottom,
// pixels as blue, green, red, alpha. The mask marks the fully transparent pixels for readers
// that ignore the alpha channel.
std::string bitmap_entry(const SquareImage& image) {
  const auto size = static_cast<std::uint32_t>(image.size);
  const std::uint32_t mask_stride = (size + 31) / 32 * 4;
  std::string out;
  put_le(out, 40, 4);  // header size
  put_le(out, size, 4);
  put_le(out, size * 2, 4);
  put_le(out, 1, 2);   // planes
  put_le(out, 32, 2);  // bits per pixel
  put_le(out, 0, 4);   // uncompressed
  put_le(out, size * size * 4 + mask_stride * size, 4);
  for (int i = 0; i < 4; ++i) put_le(out, 0, 4);  // resolution and palette: unused
  for (std::uint32_t row = size; row-- > 0;) {
    for (std::uint32_t x = 0; x < size; ++x) {
      const std::uint8_t* p = &image.rgba[(std::size_t(row) * size + x) * 4];
      out.push_back(static_cast<char>(p[2]));
      out.push_back(static_cast<char>(p[1]));
      out.push_back(static_cast<char>(p[0]));
      out.push_back(static_cast<char>(p[3]));
    }
  }
  for (std::uint32_t row = size; row-- > 0;) {
    std::string bits(mask_stride, '\0');
    for (std::uint32_t x = 0; x < size; ++x) {
      if (image.rgba[(std::size_t(row) * size + x) * 4 + 3] == 0)
        bits[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    out += bits;
  }
  return out;
}

}  // namespace

std::string ico_file(std::span<const IcoImage> images) {
  std::vector<std::string> bodies;
  for (const auto& entry : images)
    bodies.push_back(entry.png.empty() ? bitmap_entry(*entry.image) : entry.png);

  std::string out;
  put_le(out, 0, 2);
  put_le(out, 1, 2);  // an icon, not a cursor
  put_le(out, static_cast<std::uint32_t>(images.size()), 2);
  auto offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].image->size;
    out.push_back(static_cast<char>(size >= 256 ? 0 : size));  // 0 stands for 256
    out.push_back(static_cast<char>(size >= 256 ? 0 : size));
    put_le(out, 0, 2);  // no palette, reserved
    put_le(out, 1, 2);  // planes
    put_le(out, 32, 2);
    put_le(out, static_cast<std::uint32_t>(bodies[i].size()), 4);
    put_le(out, offset, 4);
    offset += static_cast<std::uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out += body;
  return out;
}

std::string icns_file(std::span<const IcnsEntry> entries) {
  std::string body;
  for (const auto& entry : entries) {
    body += entry.type;
    put_be32(body, static_cast<std::uint32_t>(8 + entry.png.size()));
    body += entry.png;
  }
  std::string out = "icns";
  put_be32(out, static_cast<std::uint32_t>(8 + body.size()));
  return out + body;
}

}  // namespace quillora::shell::icons
