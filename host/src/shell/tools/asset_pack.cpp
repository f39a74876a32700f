// Build step: packs the front end's build output (ui/dist) into the program. Every file is
// compressed with Brotli into one blob; the scripts' SHA-256 digests go into the policy's
// script sources; a perfect hash over the keys is chosen here, so that nothing is built at
// run time. Writes <output>/app_assets.cpp and <output>/app_assets.bin, and does nothing
// when the input is unchanged since the last run.
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/assets/perfect_hash_builder.hpp"

namespace fs = std::filesystem;
using quillora::shell::build_perfect_hash;
using quillora::shell::Displacement;

namespace {

constexpr std::string_view kFormat = "quillora-asset-pack 1";

struct Asset {
  std::string key;
  std::string bytes;
  std::string stored;
  std::string sha256;  // raw
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool write_file(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  return !error;
}

std::string sha256(std::string_view bytes) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), length);
}

std::string base64(std::string_view raw) {
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string hex(std::string_view raw) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : raw) out += {kDigits[c >> 4], kDigits[c & 15]};
  return out;
}

std::string source_digest(std::string_view raw) { return "'sha256-" + base64(raw) + "'"; }

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool is_script(std::string_view key) { return ends_with(key, ".js") || ends_with(key, ".mjs"); }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The inline scripts of a page (script elements without a src attribute).
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  const std::string folded = lower(html);
  std::size_t at = 0;
  while ((at = folded.find("<script", at)) != std::string::npos) {
    const std::size_t tag_end = folded.find('>', at);
    if (tag_end == std::string::npos) break;
    const std::string tag = folded.substr(at, tag_end - at);
    const std::size_t close = folded.find("</script", tag_end);
    if (close == std::string::npos) break;
    bool has_src = false;
    for (std::size_t s = tag.find("src"); s != std::string::npos; s = tag.find("src", s + 3)) {
      const bool word_start = s > 0 && (std::isspace(static_cast<unsigned char>(tag[s - 1])) != 0);
      std::size_t e = s + 3;
      while (e < tag.size() && std::isspace(static_cast<unsigned char>(tag[e]))) ++e;
      if (word_start && e < tag.size() && tag[e] == '=') has_src = true;
    }
    if (!has_src) scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    at = close;
  }
  return scripts;
}

std::optional<std::string> compress(const std::string& bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

// A C++ string literal; octal escapes always take three digits, so nothing runs on.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126 || c == '?') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string displacement_list(const std::vector<Displacement>& displacements) {
  std::string out;
  for (const auto& d : displacements)
    out += "    {" + std::to_string(d.d1) + "u, " + std::to_string(d.d2) + "u},\n";
  return out;
}

int fail(const std::string& message) {
  std::cerr << "quillora-asset-pack: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path input, output;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (flag == "--input") input = argv[i + 1];
    if (flag == "--output") output = argv[i + 1];
  }
  if (input.empty() || output.empty()) return fail("usage: quillora-asset-pack --input DIR --output DIR");
  if (!fs::is_regular_file(input / "index.html")) {
    return fail((input / "index.html").string() +
                " is missing: build the front end first (bash scripts/build.sh, or npm run build in "
                "ui/)");
  }

  std::vector<Asset> assets;
  for (const auto& item : fs::recursive_directory_iterator(input)) {
    if (!item.is_regular_file()) continue;
    Asset asset;
    asset.key = "/" + fs::relative(item.path(), input).generic_string();
    asset.bytes = read_file(item.path());
    asset.sha256 = sha256(asset.bytes);
    assets.push_back(std::move(asset));
  }
  std::sort(assets.begin(), assets.end(), [](const Asset& a, const Asset& b) { return a.key < b.key; });

  std::string fingerprint_input(kFormat);
  fingerprint_input += "\n" + fs::absolute(output).string() + "\n";
  for (const auto& asset : assets) {
    fingerprint_input +=
        asset.key + '\0' + std::to_string(asset.bytes.size()) + '\0' + hex(asset.sha256) + "\n";
  }
  const std::string fingerprint = hex(sha256(fingerprint_input));
  const fs::path stamp = output / "app_assets.stamp";
  const fs::path source = output / "app_assets.cpp";
  const fs::path blob_path = output / "app_assets.bin";
  if (fs::exists(stamp) && fs::exists(source) && fs::exists(blob_path) && read_file(stamp) == fingerprint) {
    return 0;
  }
  fs::create_directories(output);

  // Brotli at its best quality is slow on the large files: compress in parallel, on two
  // threads at most, as the rest of the build (the machines are shared).
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> workers;
  const unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(), 2u));
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i; (i = next++) < assets.size();) {
        auto stored = compress(assets[i].bytes);
        if (!stored)
          failed = true;
        else
          assets[i].stored = std::move(*stored);
      }
    });
  }
  for (auto& worker : workers) worker.join();
  if (failed) return fail("Brotli compression failed");

  std::vector<std::string> keys;
  for (const auto& asset : assets) keys.push_back(asset.key);
  const auto index = build_perfect_hash(keys);
  if (!index) return fail("no perfect hash found for the asset keys");

  std::vector<std::string> pages;
  std::vector<std::vector<std::string>> page_digests;
  std::vector<std::string> script_digests;
  for (const auto& asset : assets) {
    if (is_script(asset.key)) script_digests.push_back(source_digest(asset.sha256));
    if (ends_with(asset.key, ".html")) {
      pages.push_back(asset.key);
      page_digests.emplace_back();
      for (const auto& script : inline_scripts(asset.bytes))
        page_digests.back().push_back(source_digest(sha256(script)));
    }
  }
  const auto page_index = build_perfect_hash(pages);
  if (!page_index) return fail("no perfect hash found for the page keys");

  std::string blob;
  std::vector<std::uint32_t> offsets;
  for (const auto& asset : assets) {
    offsets.push_back(static_cast<std::uint32_t>(blob.size()));
    blob += asset.stored;
  }
  if (blob.size() > UINT32_MAX) return fail("the front end is too large to embed");

  std::ostringstream cpp;
  cpp << "// Generated by quillora-asset-pack from " << fs::absolute(input).generic_string()
      << "; do not edit.\n"
      << "#include \"shell/assets/asset_table.hpp\"\n\n"
      << "extern \"C\" __attribute__((visibility(\"hidden\"))) const unsigned char "
         "quillora_app_asset_blob[];\n"
      << "__asm__(\".section .rodata.quillora_assets,\\\"a\\\",@progbits\\n\"\n"
      << "        \".balign 16\\n\"\n"
      << "        \".globl quillora_app_asset_blob\\n\"\n"
      << "        \".hidden quillora_app_asset_blob\\n\"\n"
      << "        \".type quillora_app_asset_blob, @object\\n\"\n"
      << "        \"quillora_app_asset_blob:\\n\"\n"
      << "        \".incbin \\\"" << fs::absolute(blob_path).generic_string() << "\\\"\\n\"\n"
      << "        \".byte 0\\n\"\n"
      << "        \".size quillora_app_asset_blob, .-quillora_app_asset_blob\\n\"\n"
      << "        \".previous\\n\");\n\n"
      << "namespace quillora::shell {\nnamespace {\n\n";
  cpp << "constexpr AssetEntry kEntries[] = {\n";
  for (const std::size_t k : index->slot_to_key) {
    cpp << "    {" << literal(assets[k].key) << ", " << offsets[k] << "u, " << assets[k].stored.size()
        << "u, " << assets[k].bytes.size() << "u},\n";
  }
  cpp << "};\n\nconstexpr Displacement kDisplacements[] = {\n"
      << displacement_list(index->displacements) << "};\n\n";
  if (!script_digests.empty()) {
    cpp << "constexpr std::string_view kScriptDigests[] = {\n";
    for (const auto& d : script_digests) cpp << "    " << literal(d) << ",\n";
    cpp << "};\n\n";
  }
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (page_digests[p].empty()) continue;
    cpp << "constexpr std::string_view kPage" << p << "Digests[] = {\n";
    for (const auto& d : page_digests[p]) cpp << "    " << literal(d) << ",\n";
    cpp << "};\n";
  }
  cpp << "constexpr PageDigests kPages[] = {\n";
  for (const std::size_t p : page_index->slot_to_key) {
    cpp << "    {" << literal(pages[p]) << ", "
        << (page_digests[p].empty() ? std::string("{}") : "kPage" + std::to_string(p) + "Digests") << "},\n";
  }
  cpp << "};\n\nconstexpr Displacement kPageDisplacements[] = {\n"
      << displacement_list(page_index->displacements) << "};\n\n"
      << "constexpr AssetTable kTable{\n"
      << "    " << index->hash_key << "ULL,\n"
      << "    kDisplacements,\n    kEntries,\n"
      << "    " << (script_digests.empty() ? "{}" : "kScriptDigests") << ",\n"
      << "    kPageDisplacements,\n    kPages,\n    quillora_app_asset_blob,\n"
      << "    " << literal(hex(sha256(blob))) << ",\n};\n\n"
      << "}  // namespace\n\nconst AssetTable& app_asset_table() { return kTable; }\n\n"
      << "}  // namespace quillora::shell\n";

  if (!write_file(blob_path, blob) || !write_file(source, cpp.str()) || !write_file(stamp, fingerprint)) {
    return fail("cannot write to " + output.string());
  }
  std::cout << "quillora-asset-pack: " << assets.size() << " files, " << blob.size() << " bytes stored\n";
  return 0;
}
