// The embedded front end: the generated table against the files it was built from, and the
// serving rules on a small table built here the same way.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "shell/assets/asset_server.hpp"
#include "shell/assets/asset_set.hpp"
#include "shell/assets/content_security_policy.hpp"
#include "shell/assets/perfect_hash_builder.hpp"
#include "support/file_bytes.hpp"

namespace quillora::shell {

using quillora::testing::read_file;
namespace {

namespace fs = std::filesystem;

std::string script_digest(const std::string& bytes) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string b64(45, '\0');
  b64.resize(
      static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()), digest, 32)));
  return "'sha256-" + b64 + "'";
}

std::map<std::string, std::string> dist_files() {
  std::map<std::string, std::string> files;
  const fs::path root = QUILLORA_UI_DIST;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_regular_file())
      files["/" + fs::relative(item.path(), root).generic_string()] = read_file(item.path());
  }
  return files;
}

std::optional<std::string> header(const AssetResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// ---- the generated table ----------------------------------------------------------------

TEST(EmbeddedAssetsTest, EveryFileOfTheFrontEndIsStoredCompressedAndComesBackExactly) {
  const auto files = dist_files();
  ASSERT_TRUE(files.count("/index.html"));
  const AssetSet& assets = app_assets();
  std::set<std::string> keys;
  std::size_t stored = 0, original = 0;
  for (const auto& entry : assets.entries()) keys.insert(std::string(entry.key));
  EXPECT_EQ(keys.size(), files.size());
  for (const auto& [key, bytes] : files) {
    SCOPED_TRACE(key);
    const AssetEntry* entry = assets.find(key);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(assets.get(key), bytes);
    stored += entry->stored_size;
    original += entry->size;
  }
  // Brotli earns its keep on the scripts and styles (the typefaces are compressed already).
  EXPECT_LT(stored, original);
}

// A pt-BR interface needs the Latin letters only; every other subset is weight for nothing.
TEST(EmbeddedAssetsTest, OnlyTheLatinTypefacesAreEmbedded) {
  std::set<std::string> subsets;
  for (const auto& entry : app_assets().entries()) {
    const std::string key(entry.key);
    if (!key.ends_with(".woff2") && !key.ends_with(".woff")) continue;
    // "/assets/inter-<subset>-wght-normal-<hash>.woff2"
    const auto start = key.find("inter-");
    const auto end = key.find("-wght");
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << key;
    subsets.insert(key.substr(start + 6, end - start - 6));
  }
  EXPECT_EQ(subsets, (std::set<std::string>{"latin", "latin-ext"}));
}

TEST(EmbeddedAssetsTest, KeysMatchOnlyExactly) {
  const AssetSet& assets = app_assets();
  for (const std::string_view key : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/index.htm",
                                     "//index.html", "/index.html ", "/assets", "/nope.js"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(assets.find(key), nullptr);
  }
}

TEST(EmbeddedAssetsTest, ThePoliciesScriptSourcesAreTheDigestsOfEveryScriptFile) {
  std::set<std::string> expected;
  for (const auto& [key, bytes] : dist_files()) {
    if (key.ends_with(".js") || key.ends_with(".mjs")) expected.insert(script_digest(bytes));
  }
  ASSERT_FALSE(expected.empty());
  const auto digests = app_assets().script_digests_for("/index.html");
  EXPECT_EQ(std::set<std::string>(digests.begin(), digests.end()), expected);
  for (const auto digest : digests) EXPECT_EQ(digest.size(), 53u);

  const AssetResponse page = serve_app_path(app_assets(), "/");
  const auto policy = header(page, "Content-Security-Policy");
  ASSERT_TRUE(policy);
  const auto script_src = policy->substr(
      policy->find("script-src"), policy->find(';', policy->find("script-src")) - policy->find("script-src"));
  std::string wanted = "script-src 'self'";
  for (const auto digest : digests) wanted += " " + std::string(digest);
  EXPECT_EQ(script_src, wanted);
  EXPECT_NE(policy->find("style-src 'self' 'unsafe-inline';"), std::string::npos);
}

TEST(EmbeddedAssetsTest, PolicyIsTheApplicationsWithDigestsAddedAndNothingElse) {
  const std::vector<std::string_view> digests = {"'sha256-a'", "'sha256-b'"};
  std::string expected(kAppCsp);
  expected.replace(expected.find("script-src 'self'"), 17, "script-src 'self' 'sha256-a' 'sha256-b'");
  EXPECT_EQ(policy_with_script_digests(digests), expected);
  EXPECT_EQ(policy_with_script_digests({}), kAppCsp);
}

// ---- serving, on a table of our own ---------------------------------------------------------

struct TestFile {
  std::string key, bytes;
};

// A table built as the packer builds one; `corrupt` keys get bytes that do not decompress.
class TestAssets {
 public:
  TestAssets(std::vector<TestFile> files, std::set<std::string> corrupt = {}) : files_(std::move(files)) {
    std::vector<std::string> keys;
    for (const auto& f : files_) keys.push_back(f.key);
    auto index = build_perfect_hash(keys);
    EXPECT_TRUE(index);
    hash_ = *index;
    for (const std::size_t k : hash_.slot_to_key) {
      std::string stored(BrotliEncoderMaxCompressedSize(files_[k].bytes.size()) + 16, '\0');
      std::size_t size = stored.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, files_[k].bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(files_[k].bytes.data()), &size,
                            reinterpret_cast<std::uint8_t*>(stored.data()));
      stored.resize(size);
      if (corrupt.count(files_[k].key)) stored = "garbage";
      entries_.push_back({files_[k].key, static_cast<std::uint32_t>(blob_.size()),
                          static_cast<std::uint32_t>(stored.size()),
                          static_cast<std::uint32_t>(files_[k].bytes.size())});
      blob_ += stored;
    }
    table_ = AssetTable{hash_.hash_key,
                        hash_.displacements,
                        entries_,
                        digests_,
                        {},
                        {},
                        reinterpret_cast<const unsigned char*>(blob_.data()),
                        ""};
  }
  const AssetTable& table() const { return table_; }

 private:
  std::vector<TestFile> files_;
  PerfectHash hash_;
  std::vector<AssetEntry> entries_;
  std::vector<std::string_view> digests_ = {"'sha256-test'"};
  std::string blob_;
  AssetTable table_{};
};

TEST(AssetServingTest, PathsFindTheirFileThroughTheFallbacks) {
  const TestAssets files({{"/index.html", "<html>entry</html>"},
                          {"/assets/main-AbCd_1-2.js", "console.log(1)"},
                          {"/assets/a b+c.css", "body{}"},
                          {"/guide.html", "<html>guide</html>"},
                          {"/docs/index.html", "<html>docs</html>"},
                          {"/report-schema.json", "{}"},
                          {"/assets/logo.svg", "<svg/>"},
                          {"/assets/inter.woff2", "wOF2"},
                          {"/assets/pdf.worker.min.mjs", "export{}"}});
  const AssetSet assets(files.table());
  struct Case {
    std::string path, body, type;
  };
  const std::vector<Case> cases = {
      {"/", "<html>entry</html>", "text/html; charset=utf-8"},
      {"", "<html>entry</html>", "text/html; charset=utf-8"},
      {"/index.html", "<html>entry</html>", "text/html; charset=utf-8"},
      {"/assets/main-AbCd_1-2.js", "console.log(1)", "text/javascript; charset=utf-8"},
      {"/assets/main-AbCd_1-2.js/", "console.log(1)", "text/javascript; charset=utf-8"},
      {"/assets/main%2DAbCd_1-2.js", "console.log(1)", "text/javascript; charset=utf-8"},
      {"/assets/a%20b+c.css", "body{}", "text/css; charset=utf-8"},
      {"/guide", "<html>guide</html>", "text/html; charset=utf-8"},
      {"/docs", "<html>docs</html>", "text/html; charset=utf-8"},
      {"/docs/", "<html>docs</html>", "text/html; charset=utf-8"},
      {"/settings", "<html>entry</html>", "text/html; charset=utf-8"},
      {"/assets/missing.js", "<html>entry</html>", "text/html; charset=utf-8"},
      {"/%zz", "<html>entry</html>", "text/html; charset=utf-8"},
      {"/report-schema.json", "{}", "application/json"},
      {"/assets/logo.svg", "<svg/>", "image/svg+xml"},
      {"/assets/inter.woff2", "wOF2", "font/woff2"},
      {"/assets/pdf.worker.min.mjs", "export{}", "text/javascript; charset=utf-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const AssetResponse response = serve_app_path(assets, c.path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(header(response, "Content-Type"), c.type);
    EXPECT_EQ(header(response, "X-Content-Type-Options"), "nosniff");
    // Every response carries the policy: a worker's script is held to its own response's.
    EXPECT_EQ(header(response, "Content-Security-Policy"),
              policy_with_script_digests(std::vector<std::string_view>{"'sha256-test'"}));
  }
}

TEST(AssetServingTest, ACorruptEntryIsMissingAndWithoutAnEntryPageNothingIsServed) {
  const TestAssets files({{"/index.html", "<html>entry</html>"}, {"/app.js", "let a = 1;"}}, {"/app.js"});
  const AssetSet assets(files.table());
  EXPECT_EQ(assets.get("/app.js"), std::nullopt);
  EXPECT_EQ(serve_app_path(assets, "/app.js").body, "<html>entry</html>");

  const TestAssets broken({{"/index.html", "<html>entry</html>"}, {"/app.js", "let a = 1;"}},
                          {"/index.html"});
  const AssetSet no_entry(broken.table());
  const AssetResponse response = serve_app_path(no_entry, "/settings");
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(header(response, "Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(header(response, "Content-Security-Policy"),
            policy_with_script_digests(std::vector<std::string_view>{"'sha256-test'"}));
}

TEST(AssetServingTest, AStoredStreamLongerThanRecordedIsRefused) {
  const std::string bytes = "0123456789";
  std::string stored(64, '\0');
  std::size_t size = stored.size();
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<std::uint8_t*>(stored.data()));
  const AssetEntry entries[] = {{"/x", 0, static_cast<std::uint32_t>(size), 9}};
  const Displacement displacements[] = {{0, 0}};
  const AssetTable table{
      1, displacements, entries, {}, {}, {}, reinterpret_cast<const unsigned char*>(stored.data()), ""};
  EXPECT_EQ(AssetSet(table).get("/x"), std::nullopt);
  const AssetTable empty{1, {}, {}, {}, {}, {}, nullptr, ""};
  EXPECT_EQ(AssetSet(empty).find("/x"), nullptr);
}

TEST(PerfectHashTest, EveryKeyGetsASlotOfItsOwn) {
  for (const std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(30), std::size_t(200)}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back("/assets/file-" + std::to_string(i) + ".js");
    const auto index = build_perfect_hash(keys);
    ASSERT_TRUE(index) << n;
    std::set<std::int64_t> slots;
    for (std::size_t i = 0; i < n; ++i) {
      const auto slot =
          lookup_slot(keys[i], index->hash_key, index->displacements, static_cast<std::uint32_t>(n));
      ASSERT_GE(slot, 0);
      EXPECT_EQ(index->slot_to_key[static_cast<std::size_t>(slot)], i);
      slots.insert(slot);
    }
    EXPECT_EQ(slots.size(), n);
  }
}

}  // namespace
}  // namespace quillora::shell
