// Build-time check: the compiled-in report schema must pass the same acceptance as a document
// fetched from the service, so a document the host would refuse never ships.
// Usage: schema_check FILE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "json/parse.hpp"
#include "schema/acceptance.hpp"
#include "schema/schema_fetch.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: schema_check FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "schema_check: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The same reader and nesting limit as the command, so a document that passes here also
  // parses when the host answers it.
  quillora::json::Document doc;
  if (!quillora::json::parse(text, doc, quillora::schema::kSchemaMaxDepth)) {
    std::fprintf(stderr, "schema_check: %s is not one JSON document\n", argv[1]);
    return 1;
  }
  if (!quillora::schema::accept_network_schema(doc.value, doc.value)) {
    std::fprintf(stderr, "schema_check: %s breaks the report-schema rules\n", argv[1]);
    return 1;
  }
  return 0;
}
