/*
 * Checks the JSON layer from text to record and back: which texts parse, how records are filled or
 * refused, which UUID spellings pass and how values are written. Sample and Outer describe
 * themselves through record_name and fields(). A Document carries both the parsed value and the
 * repeated keys noted while parsing, and read_document needs both, because a repeated key is
 * refused only where it names a field of the record.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "json/read.hpp"
#include "json/write.hpp"

namespace quillora::json {
namespace {

struct Sample {
  std::string name;
  std::optional<std::string> note;
  std::int32_t count = 0;
  bool flag = false;
  std::optional<Uuid> id;
  std::vector<Uuid> ids;

  static constexpr std::string_view record_name = "Sample";
  // The order here is a rule, not a detail: it gives the positions of the array form, the key
  // order of to_ordered and which missing field is reported first. note and id may be left out
  // because they are optional, flag because of its default; name, count and ids are required.
  static constexpr auto fields() {
    return std::make_tuple(field("name", &Sample::name), field("note", &Sample::note),
                           field("count", &Sample::count), field_with_default("flag", &Sample::flag),
                           field("id", &Sample::id), field("ids", &Sample::ids));
  }
};

struct Outer {
  Sample later;
  static constexpr std::string_view record_name = "Outer";
  static constexpr auto fields() { return std::make_tuple(field("later", &Outer::later)); }
};

// Returns nothing on success and the mismatch text otherwise. A syntax failure gives "unparsable",
// so it cannot pass for an accepted text.
std::optional<std::string> read_text(std::string_view text, Sample& out) {
  Document doc;
  if (!parse(text, doc)) return "unparsable";
  return read_document(doc, out);
}

TEST(StrictParse, AcceptsOneValueWithWhiteSpaceOnly) {
  struct Case {
    std::string_view text;
    bool accepted;
  };
  const Case cases[] = {
      {" \t\r\n{\"a\":1} \n", true},
      {"null", true},
      {"", false},
      {"   ", false},
      {"{\"a\":1} {\"b\":2}", false},
      {"{\"a\":1} x", false},
      {"\xEF\xBB\xBF{}", false},  // byte-order mark
      {"{\"a\":1,}", false},
      {"// c\n{}", false},
      {"\"\xC3\x28\"", false},  // invalid UTF-8
      // nlohmann's lexer takes a NUL byte for the end of the input
      {std::string_view("31\0{\"a\":", 8), false},
      {std::string_view("\"a\"\0\0[", 6), false},
      {std::string_view("[\"a\0\"]", 6), false},
  };
  for (const auto& c : cases) {
    Document doc;
    EXPECT_EQ(parse(c.text, doc), c.accepted) << c.text;
  }
}

TEST(StrictParse, LimitsNesting) {
  // Exactly kMaxDepth nested arrays pass; one more pair of brackets is refused.
  std::string deep(kMaxDepth, '[');
  deep += std::string(kMaxDepth, ']');
  Document doc;
  EXPECT_TRUE(parse(deep, doc));
  EXPECT_FALSE(parse("[" + deep + "]", doc));
  // The limit is the text's nesting: a value that a repeated key discards still counts,
  // though the value kept is shallower.
  const std::string repeated = R"({"a":{"x":[]},"a":{"y":2}})";
  // The outer object is level 1, the first "a" level 2 and its array level 3, while the kept "a"
  // reaches only level 2. Limit 2 therefore fails solely because of the discarded value.
  EXPECT_TRUE(parse(repeated, doc, 3));
  EXPECT_FALSE(parse(repeated, doc, 2));
}

TEST(StrictParse, MinusZeroIsAFloatNotTheIntegerZero) {
  Document doc;
  ASSERT_TRUE(parse(R"([-0,0,-0.0,-1])", doc));
  // An integer has no negative zero, so reading -0 as one would lose the sign that signbit finds
  // here. Plain 0 stays an unsigned integer and -1 a signed one.
  EXPECT_TRUE(doc.value[0].is_number_float());
  EXPECT_TRUE(std::signbit(doc.value[0].get<double>()));
  EXPECT_TRUE(doc.value[1].is_number_unsigned());
  EXPECT_TRUE(doc.value[2].is_number_float());
  EXPECT_EQ(doc.value[3].get<std::int64_t>(), -1);
}

TEST(StrictParse, RepeatedKeyKeepsLastValueAndIsNoted) {
  Document doc;
  ASSERT_TRUE(parse(R"({"a":1,"a":2,"inner":[{"b":1,"b":3}]})", doc));
  EXPECT_EQ(doc.value["a"], 2);
  // Repeated keys are looked up by the object that holds them together with the key, so the "b"
  // repeated inside the array is found on that inner object and "inner" itself is not marked.
  EXPECT_TRUE(doc.duplicates.contains(doc.value, "a"));
  EXPECT_FALSE(doc.duplicates.contains(doc.value, "inner"));
  EXPECT_TRUE(doc.duplicates.contains(doc.value["inner"][0], "b"));
}

// The first value of a repeated key is freed; an object parsed after it may get its address
// and must not inherit its repeated keys.
TEST(StrictParse, DiscardedValueLeavesNoRepeatedKeysBehind) {
  // The first "x" notes a repeated "name" and, one object deeper, a repeated "n"; then "x":0
  // discards both objects. "later" uses the same keys once each, so a note left behind would show
  // up on it.
  Document doc;
  ASSERT_TRUE(parse(R"({"x":{"name":"a","name":"b","in":[{"n":1,"n":2}]},"x":0,)"
                    R"("later":{"name":"c","in":[{"n":3}]}})",
                    doc));
  EXPECT_TRUE(doc.duplicates.contains(doc.value, "x"));
  EXPECT_FALSE(doc.duplicates.contains(doc.value["later"], "name"));
  EXPECT_FALSE(doc.duplicates.contains(doc.value["later"]["in"][0], "n"));
  // The same situation through read_document: a stale note would turn this valid record into
  // "duplicate field `name`".
  Document record;
  ASSERT_TRUE(
      parse(R"({"x":{"name":"a","name":"b"},"x":0,"later":{"name":"c","count":1,"ids":[]}})", record));
  Outer outer;
  EXPECT_EQ(read_document(record, outer), std::nullopt);
  EXPECT_EQ(outer.later.name, "c");
}

TEST(RecordReading, ObjectAndArrayForms) {
  Sample s;
  // note, flag and id are absent and the unknown key "extra" is skipped, whatever it holds.
  ASSERT_EQ(read_text(R"({"name":"Ana","count":3,"ids":[],"extra":{"x":[1]}})", s), std::nullopt);
  EXPECT_EQ(s.name, "Ana");
  EXPECT_EQ(s.note, std::nullopt);
  EXPECT_EQ(s.count, 3);
  EXPECT_FALSE(s.flag);

  Sample a;
  // The array form is positional, with one element for each of the six fields and null for an
  // absent optional. The braced upper-case UUID comes back in lower case with hyphens.
  ASSERT_EQ(read_text(R"(["Bia",null,7,true,"{67E55044-10B1-426F-9247-BB680E5FE0C8}",[]])", a), std::nullopt);
  EXPECT_EQ(a.name, "Bia");
  EXPECT_TRUE(a.flag);
  EXPECT_EQ(a.id->to_string(), "67e55044-10b1-426f-9247-bb680e5fe0c8");
}

TEST(RecordReading, MismatchTexts) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // A value of the wrong kind is an "invalid type", one of the right kind but out of range or form
  // an "invalid value". 2147483648 and -2147483649 lie one step outside the 32-bit range; 3600.0
  // is refused though it is whole, since a float is never taken for an i32.
  const Case cases[] = {
      {R"({"count":1,"ids":[]})", "missing field `name`"},
      {R"({"name":"a","name":"b","count":1,"ids":[]})", "duplicate field `name`"},
      {R"({"name":5,"count":1,"ids":[]})", "invalid type: integer `5`, expected a string"},
      {R"({"name":"a","count":1.5,"ids":[]})", "invalid type: floating point `1.5`, expected i32"},
      {R"({"name":"a","count":3600.0,"ids":[]})", "invalid type: floating point `3600.0`, expected i32"},
      {R"({"name":"a","count":2147483648,"ids":[]})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"name":"a","count":-2147483649,"ids":[]})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"name":"a","count":"1","ids":[]})", "invalid type: string \"1\", expected i32"},
      {R"({"name":"a","count":-0,"ids":[]})", "invalid type: floating point `-0.0`, expected i32"},
      // Members are read in the ascending order of their keys, not in the text's or the
      // declaration's: of two bad values the one under the smaller key is named, a bad value
      // before a missing one, and of the missing ones the first declared.
      {R"({"name":5,"count":"x","ids":[]})", "invalid type: string \"x\", expected i32"},
      {R"({"count":"x"})", "invalid type: string \"x\", expected i32"},
      {R"({"note":"n"})", "missing field `name`"},
      {R"({"name":"a","count":1,"flag":null,"ids":[]})", "invalid type: null, expected a boolean"},
      {R"({"name":"a","count":1,"ids":["x"]})", "invalid value: string \"x\", expected a UUID string"},
      {R"({"name":"a","count":1,"ids":{}})", "invalid type: map, expected a sequence"},
      {R"("text")", "invalid type: string \"text\", expected struct Sample"},
      {R"(true)", "invalid type: boolean `true`, expected struct Sample"},
      {R"(["a"])", "invalid length 1, expected struct Sample with 6 elements"},
      {R"(["a",null,1,false,null,[],9])", "invalid length 7, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    Sample s;
    EXPECT_EQ(read_text(c.text, s).value_or("<accepted>"), c.error) << c.text;
  }
}

TEST(RecordReading, RepeatedUnknownKeyIsSkipped) {
  Sample s;
  // "x" is no field of Sample, so its repetition does not matter, unlike that of "name" above.
  EXPECT_EQ(read_text(R"({"name":"a","count":1,"ids":[],"x":1,"x":2})", s), std::nullopt);
}

TEST(UuidForms, AcceptedAndRefused) {
  const char* canonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  for (const char* text : {"67e55044-10b1-426f-9247-bb680e5fe0c8", "67E55044-10B1-426F-9247-BB680E5FE0C8",
                           "67e5504410b1426f9247bb680e5fe0c8", "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
                           "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    auto id = Uuid::parse(text);
    ASSERT_TRUE(id) << text;
    EXPECT_EQ(id->to_string(), canonical);
  }
  // Near misses of the accepted forms: a digit short, a wrong separator, a letter beyond f, a
  // leading space. Braces and the urn prefix are taken only around the hyphenated form, and the
  // prefix only in lower case.
  for (const char* text : {"", "67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044_10b1-426f-9247-bb680e5fe0c8",
                           "{67e5504410b1426f9247bb680e5fe0c8}", "urn:uuid:67e5504410b1426f9247bb680e5fe0c8",
                           "67e55044-10b1-426f-9247-bb680e5fe0cg", " 67e55044-10b1-426f-9247-bb680e5fe0c8",
                           "URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    EXPECT_FALSE(Uuid::parse(text)) << text;
  }
  const auto random = Uuid::random_v4().to_string();
  // Groups of 8, 4 and 4 digits with their hyphens put the version digit at index 14 and the
  // variant digit at 19 (8+1+4+1 and 8+1+4+1+4+1). The variant's top bits are 10, which leaves 8,
  // 9, a or b.
  EXPECT_EQ(random[14], '4');
  EXPECT_NE(std::string("89ab").find(random[19]), std::string::npos);
}

TEST(JsonWriting, SortedValuesAndDeclaredRecords) {
  Sample s;
  s.name = "Zé";
  s.count = 2;
  // to_value sorts the keys, while to_ordered keeps the order of fields(). Both write an empty
  // optional as null instead of leaving it out.
  EXPECT_EQ(write(to_value(s)), R"({"count":2,"flag":false,"id":null,"ids":[],"name":"Zé","note":null})");
  EXPECT_EQ(write(to_ordered(s)), R"({"name":"Zé","note":null,"count":2,"flag":false,"id":null,"ids":[]})");
  // Text that came from outside a parser may be invalid UTF-8: written, not thrown.
  EXPECT_NO_THROW(write(json(std::string("\xFF"))));
}

}  // namespace
}  // namespace quillora::json
