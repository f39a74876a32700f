// Version order, key sets and the blank test.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "schema/blank.hpp"
#include "schema/key_set.hpp"
#include "schema/version_order.hpp"

namespace quillora::schema {
namespace {

TEST(SchemaVersion, NumbersAreTheRunsOfAsciiDigits) {
  struct Case {
    std::string text;
    std::vector<std::uint64_t> numbers;
  };
  // Leading zeros carry no weight ("09" is 9) and a minus sign is just a separator. The largest
  // 64-bit value is still kept, while one more overflows. Overflow goes by value and not by
  // length: 24 zeros and a 1 make 25 digits and still read as 1.
  const Case cases[] = {
      {"2026-09-03.7", {2026, 9, 3, 7}},
      {"2026-09-03", {2026, 9, 3}},
      {"release 2.10", {2, 10}},
      {"1..2", {1, 2}},
      {"-3", {3}},
      {"18446744073709551615", {18446744073709551615ull}},
      {"18446744073709551616.5", {5}},  // the overflowing run is dropped, the next one kept
      {"99999999999999999999999 4", {4}},
      {std::string(24, '0') + "1", {1}},
      {"beta", {}},
      {"", {}},
      {"\xef\xbc\x92\xef\xbc\x90", {}},  // full-width digits are separators
      {"v\xd9\xa3.1", {1}},              // so are Arabic-Indic ones
  };
  for (const auto& c : cases) EXPECT_EQ(version_numbers(c.text), c.numbers) << c.text;
}

TEST(SchemaVersion, NotOlderComparesNumbersWithMissingPositionsAsZero) {
  struct Case {
    std::string fetched;
    std::string embedded;
    bool not_older;
  };
  const std::string compiled = "2026-09-03.7";
  // Positions are compared from the left, and a missing one counts as 0: "2026-09-03" against the
  // compiled version is 0 against 7 at the fourth place, so older, yet it equals "2026-09-03.0". A
  // dropped overflowing run leaves 5, which is older than 6 and not older than 4. When one side
  // has no number the answer is false in both directions, and when neither has one the texts must
  // be identical.
  const Case cases[] = {
      {compiled, compiled, true},
      {"2026-09-03.8", compiled, true},
      {"2026-09-03.10", "2026-09-03.9", true},
      {"2026-10-01", compiled, true},
      {"2027", compiled, true},
      {"2026-09-03", compiled, false},
      {"2026-09-03.7.0", compiled, true},
      {"2026-09-03.7.1", compiled, true},
      {"2026-09-03", "2026-09-03.0", true},
      {"2026-09-03.0", "2026-09-03", true},
      {"release 2026/09/03-7", compiled, true},
      {"2026-09-02.99", compiled, false},
      {"2026-09-03.6", compiled, false},
      {"18446744073709551616.5", "6", false},
      {"18446744073709551616.5", "4", true},
      {"beta", compiled, false},
      {compiled, "beta", false},
      {"beta", "beta", true},
      {"Beta", "beta", false},
      {"", "", true},
      {"\xef\xbc\x92", "\xef\xbc\x92", true},
      {"\xef\xbc\x92", "\xef\xbc\x93", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(version_not_older(c.fetched, c.embedded), c.not_older) << c.fetched << " vs " << c.embedded;
  }
}

TEST(SchemaKeySets, CompareTextsByteForByte) {
  using V = std::vector<std::string>;
  EXPECT_TRUE(all_distinct(V{}));
  EXPECT_TRUE(all_distinct(V{"crl", "CRL"}));
  EXPECT_TRUE(all_distinct(V{"crl", "crl "}));
  // The equal texts are not neighbours, so comparing adjacent entries of the unsorted list would
  // miss them.
  EXPECT_FALSE(all_distinct(V{"crl", "bpd", "crl"}));

  struct Holder {
    std::vector<std::string> keys;
  };
  const std::vector<Holder> two = {{{"a", "b"}}, {{"b"}}};
  // Both holders name "b", which enters the set once.
  EXPECT_EQ(referenced_keys(two, &Holder::keys), (KeySet{"a", "b"}));
  EXPECT_TRUE(referenced_keys(std::vector<Holder>{{{}}}, &Holder::keys).empty());

  EXPECT_TRUE(set_equals({}, {}));
  // A subset must fail in both directions, and so must two sets of the same size with different
  // members, so neither a size check nor a one-way search is enough.
  EXPECT_FALSE(set_equals({"a"}, {"a", "b"}));
  EXPECT_FALSE(set_equals({"a", "b"}, {"a"}));
  EXPECT_FALSE(set_equals({"a", "b"}, {"a", "c"}));
  EXPECT_TRUE(set_equals({"a", "b"}, {"b", "a"}));
  EXPECT_TRUE(map_key_set({}).empty());
  // The keys alone are taken. The two equal values do not merge the entries.
  EXPECT_EQ(map_key_set({{"crl", "x"}, {"efw", "x"}}), (KeySet{"crl", "efw"}));

  EXPECT_TRUE(all_in_set(V{}, {}));
  EXPECT_FALSE(all_in_set(V{"a"}, {}));
  // Repeats in the list are allowed here, unlike in all_distinct. An empty list passes against an
  // empty set.
  EXPECT_TRUE(all_in_set(V{"a", "a"}, {"a"}));
  EXPECT_FALSE(all_in_set(V{"a", "b"}, {"a"}));
}

TEST(SchemaBlank, TrimsOnlyUnicodeWhiteSpace) {
  // The texts are read as UTF-8 characters: white space that takes two or three bytes counts like
  // a plain space, also when several kinds follow one another.
  const std::string blank[] = {
      "",
      " ",
      "\t\n\v\f\r",
      "\xc2\x85",
      "\xc2\xa0",
      "\xe1\x9a\x80",
      "\xe2\x80\x80\xe2\x80\x8a",
      "\xe2\x80\xa8\xe2\x80\xa9",
      "\xe2\x80\xaf",
      "\xe2\x81\x9f",
      "\xe3\x80\x80 ",
  };
  // One character that is not white space is enough, even between or after blanks. Control
  // characters outside the run from tab to carriage return do not count as white space.
  const std::string not_blank[] = {
      "a",    " a ", "\x1c", "\x1f", "\xe1\xa0\x8e", "\xe2\x80\x8b", "\xef\xbb\xbf", "\xc2\xa0x",
      "\xff",  // not UTF-8: a character, not white space
  };
  // PrintToString shows the bytes as escapes, so a failure on an invisible text can be told from
  // the others.
  for (const auto& t : blank) EXPECT_TRUE(is_blank(t)) << ::testing::PrintToString(t);
  for (const auto& t : not_blank) EXPECT_FALSE(is_blank(t)) << ::testing::PrintToString(t);
}

}  // namespace
}  // namespace quillora::schema
