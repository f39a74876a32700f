// take_staged_files: copies in order, or nothing.
#include <gtest/gtest.h>

#include "files/prepare_staged_file.hpp"
#include "files/staged_file_store.hpp"

namespace quillora {
namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own store_.
class StagedFileStoreTest : public ::testing::Test {
 protected:
  // Puts one entry straight into the store, filled with size bytes of 'j', so a file's length is
  // enough to recognise it later. The id returned is what the tests pass to take_staged_files.
  Uuid stage(std::size_t size, const std::string& name = "scan.jpg") {
    const Uuid id = Uuid::random_v4();
    std::vector<std::pair<Uuid, StagedFile>> entries;
    entries.emplace_back(id, StagedFile{std::string(size, 'j'), name, "image/jpeg"});
    store_.insert_all(std::move(entries));
    return id;
  }
  StagedFileStore store_;
};

TEST_F(StagedFileStoreTest, TakeGivesCopiesOrNothing) {
  const Uuid a = stage(10, "a.jpg");
  const Uuid b = stage(20, "b.jpg");
  const Uuid half = stage(kMaxStagedBytes / 2);
  // Taking the remainder rather than a second half makes the two add up to exactly
  // kMaxStagedBytes, even if that were odd. Adding the one-byte file then goes over by a single
  // byte.
  const Uuid rest = stage(kMaxStagedBytes - kMaxStagedBytes / 2);
  const Uuid one = stage(1);
  const Uuid unknown = Uuid::random_v4();
  const struct {
    const char* name;
    std::vector<Uuid> ids;
    std::optional<std::vector<std::size_t>> sizes;
  } cases[] = {
      {"in the order given", {b, a}, std::vector<std::size_t>{20, 10}},
      {"a repeated id is copied twice", {a, a}, std::vector<std::size_t>{10, 10}},
      {"an id not staged", {a, unknown}, std::nullopt},
      {"no ids", {}, std::nullopt},
      {"six ids", {a, a, a, a, a, a}, std::nullopt},
      {"exactly 12 MiB together",
       {half, rest},
       std::vector<std::size_t>{kMaxStagedBytes / 2, kMaxStagedBytes - kMaxStagedBytes / 2}},
      {"one byte more", {half, rest, one}, std::nullopt},
      {"the same half twice and one", {half, half, one}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto copies = take_staged_files(store_, c.ids);
    // Stops the test on a mismatch, so that below the skip both optionals hold a value and can be
    // dereferenced.
    ASSERT_EQ(copies.has_value(), c.sizes.has_value()) << c.name;
    if (!copies) continue;
    std::vector<std::size_t> sizes;
    for (const auto& f : *copies) sizes.push_back(f.bytes.size());
    EXPECT_EQ(sizes, *c.sizes) << c.name;
  }
  auto copies = take_staged_files(store_, {b, a});
  EXPECT_EQ((*copies)[0].file_name, "b.jpg");
  EXPECT_EQ((*copies)[1].mime, "image/jpeg");
  // The five are a, b, half, rest and one; unknown was never staged.
  EXPECT_EQ(store_.size(), 5u);  // taking never changes the store
}

TEST_F(StagedFileStoreTest, CopiesOutliveADiscard) {
  const Uuid a = stage(10);
  auto copies = take_staged_files(store_, {a});
  // Removed before the copy is looked at, so the bytes checked below must belong to the copy and
  // not to the store's entry.
  store_.remove(a);
  store_.remove(a);  // twice is no error
  ASSERT_TRUE(copies);
  EXPECT_EQ((*copies)[0].bytes, std::string(10, 'j'));
  EXPECT_FALSE(take_staged_files(store_, {a}));
}

}  // namespace
}  // namespace quillora
