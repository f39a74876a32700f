// Preparing a 12-megapixel phone photo (4032 × 3024, EXIF orientation 6) as an exam file: the
// stored 2000-pixel JPEG at quality 70 and its 720-pixel preview. Beside it, the same fit done
// by vipsthumbnail (quality 70, no chroma subsampling) as a separate process, when installed,
// a screen capture exported as PNG (8 and 16 bits per sample) and a tiny WebP that claims
// 8000 × 8000 pixels.
//
//   prepare_image_bench                       the benchmarks
//   prepare_image_bench --write-fixture PATH  writes the photo, for other tools
//   prepare_image_bench --prepare-once PATH   one preparation (its peak memory is the process's)
#include <benchmark/benchmark.h>

#include <cstdio>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webp/encode.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "files/prepare_staged_file.hpp"
#include "images/image_fixtures.hpp"

extern char** environ;

namespace {

// A few kilobytes of lossless WebP that claim 8000 × 8000 pixels of one colour, within the
// decode limits: without alpha it is reduced while it decodes, with alpha it is decoded whole.
std::string claimed_large_webp(bool alpha) {
  constexpr int side = 8000;
  const int channels = alpha ? 4 : 3;
  std::vector<std::uint8_t> pixels(std::size_t(side) * side * channels, 90);
  std::uint8_t* out = nullptr;
  const std::size_t size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), side, side, side * 4, &out)
                                 : WebPEncodeLosslessRGB(pixels.data(), side, side, side * 3, &out);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  WebPFree(out);
  return bytes;
}

// Smooth shading, texture and hard edges, like a photographed screen, at 4:2:0 quality 92,
// taken with the phone turned (orientation 6).
std::string phone_photo() {
  constexpr unsigned w = 4032, h = 3024;
  std::mt19937 random(12);
  quillora::images::Image picture(w, h, quillora::images::PixelLayout::rgb8);
  for (unsigned y = 0; y < h; ++y) {
    std::uint8_t* row = picture.row(y);
    for (unsigned x = 0; x < w; ++x) {
      const bool text = ((x / 24) % 7 == 0 || (y / 40) % 9 == 0) && x > 400 && x < 3600;
      const int noise = static_cast<int>(random() % 17) - 8;
      for (unsigned c = 0; c < 3; ++c) {
        int v = text ? 20 : static_cast<int>((x * (c + 1) / 23 + y / (11 + c)) % 200) + 30;
        row[x * 3 + c] = static_cast<std::uint8_t>(std::clamp(v + noise, 0, 255));
      }
    }
  }
  return quillora::testing::encode_test_jpeg(picture, {.quality = 92, .subsample = true, .orientation = 6});
}

// A 2400 × 1600 export of an exam screen: flat panels, a gradient, text-like strokes.
std::string screen_png(unsigned bits) {
  constexpr unsigned w = 2400, h = 1600;
  const auto layout = bits == 16 ? quillora::images::PixelLayout::rgb16 : quillora::images::PixelLayout::rgb8;
  const unsigned scale = bits == 16 ? 257 : 1;
  const auto picture =
      quillora::testing::make_image(w, h, layout, [&](std::uint32_t x, std::uint32_t y, unsigned c) {
        if (x < 300) return 40u * scale;
        if ((x / 9) % 13 == 0 && (y / 14) % 5 == 0) return 230u * scale;
        return ((x / 3 + y / 2 + c * 40) % 180 + 20) * scale + (bits == 16 ? (x * 7 + y) % 257 : 0);
      });
  return quillora::testing::encode_test_png(picture);
}

const std::string& fixture() {
  static const std::string bytes = phone_photo();
  return bytes;
}

std::string fixture_path() {
  static const std::string path = [] {
    const std::string p = "/tmp/quillora-bench-phone-" + std::to_string(::getpid()) + ".jpg";
    std::ofstream(p, std::ios::binary)
        .write(fixture().data(), static_cast<std::streamsize>(fixture().size()));
    return p;
  }();
  return path;
}

// Runs a program to its end; its peak resident memory in KiB.
long run_process(std::vector<std::string> argv, bool search_path) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = search_path ? ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ)
                             : ::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

std::string self_path() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

void BM_PrepareStagedFile(benchmark::State& state) {
  const std::string& bytes = fixture();
  std::size_t stored = 0;
  for (auto _ : state) {
    auto prepared = quillora::prepare_staged_file(bytes, "IMG_0001.JPG");
    if (!prepared.ok() || prepared->width != 1500u || prepared->height != 2000u) {
      state.SkipWithError("preparation failed");
      return;
    }
    stored = prepared->bytes.size();
    benchmark::DoNotOptimize(prepared);
  }
  state.counters["stored_bytes"] = static_cast<double>(stored);
}
BENCHMARK(BM_PrepareStagedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both sides as whole processes reading the file, so start-up and reading count alike.
void BM_PrepareStagedFileProcess(benchmark::State& state) {
  const std::string path = fixture_path();
  long peak = 0;
  for (auto _ : state) {
    peak = run_process({self_path(), "--prepare-once", path}, false);
    if (peak < 0) {
      state.SkipWithError("the child failed");
      return;
    }
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_PrepareStagedFileProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Vipsthumbnail(benchmark::State& state) {
  const std::string path = fixture_path();
  const std::string out = "/tmp/quillora-bench-vips-" + std::to_string(::getpid()) + ".jpg";
  long peak = 0;
  for (auto _ : state) {
    peak = run_process(
        {"vipsthumbnail", path, "--size", "2000x2000", "-o", out + "[Q=70,subsample-mode=off,strip]"}, true);
    if (peak < 0) {
      state.SkipWithError("vipsthumbnail is not installed (apt-get install libvips-tools)");
      return;
    }
  }
  state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  std::remove(out.c_str());
}
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrepareScreenPng(benchmark::State& state) {
  const unsigned bits = static_cast<unsigned>(state.range(0));
  static const std::string eight = screen_png(8);
  static const std::string sixteen = screen_png(16);
  const std::string& bytes = bits == 16 ? sixteen : eight;
  for (auto _ : state) {
    auto prepared = quillora::prepare_staged_file(bytes, "tela.png");
    if (!prepared.ok() || prepared->width != 2000u || prepared->height != 1333u) {
      state.SkipWithError("preparation failed");
      return;
    }
    benchmark::DoNotOptimize(prepared);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PrepareScreenPng)
    ->ArgName("bits")
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Registered last: its full-size decode with alpha would raise this process's peak memory,
// which a child spawned afterwards inherits into its own peak figure.
void BM_PrepareClaimedLargeWebp(benchmark::State& state) {
  const bool alpha = state.range(0) != 0;
  static const std::string opaque = claimed_large_webp(false);
  static const std::string transparent = claimed_large_webp(true);
  const std::string& bytes = alpha ? transparent : opaque;
  for (auto _ : state) {
    auto prepared = quillora::prepare_staged_file(bytes, "tela.webp");
    if (!prepared.ok() || prepared->width != 2000u) {
      state.SkipWithError("preparation failed");
      return;
    }
    benchmark::DoNotOptimize(prepared);
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_PrepareClaimedLargeWebp)
    ->ArgName("alpha")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--prepare-once") == 0) {
    std::ifstream in(argv[2], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    auto prepared = quillora::prepare_staged_file(bytes, "IMG_0001.JPG");
    return prepared.ok() ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--write-fixture") == 0) {
    std::ofstream(argv[2], std::ios::binary)
        .write(fixture().data(), static_cast<std::streamsize>(fixture().size()));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(fixture_path().c_str());
  return 0;
}
