// Build tool: writes a C++ source that holds a file's bytes as one array, so the program
// carries the file without reading it at run time. Usage: embed_bytes INPUT OUTPUT NAMESPACE NAME
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: embed_bytes INPUT OUTPUT NAMESPACE NAME\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed_bytes: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string ns = argv[3];
  const std::string name = argv[4];
  std::string out;
  out.reserve(bytes.size() * 4 + 512);
  out += "// Generated at build time from " + std::string(argv[1]) + "; do not edit.\n";
  out += "#include <cstddef>\n\nnamespace " + ns + " {\n";
  out += "extern const unsigned char " + name + "_bytes[];\n";
  out += "extern const std::size_t " + name + "_size;\n";
  out += "const std::size_t " + name + "_size = " + std::to_string(bytes.size()) + ";\n";
  // One byte more, so that an empty file still makes a valid array.
  out += "const unsigned char " + name + "_bytes[] = {\n";
  std::size_t column = 0;
  for (const unsigned char c : bytes) {
    out += std::to_string(static_cast<unsigned>(c));
    out += ',';
    if (++column == 32) {
      out += '\n';
      column = 0;
    }
  }
  out += "0};\n}  // namespace " + ns + "\n";
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.good()) {
    std::fprintf(stderr, "embed_bytes: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
