// The Quillora desktop program.
#include "api_base_url.hpp"
#include "shell/program/run.hpp"

int main(int argc, char** argv) { quillora::shell::run(argc, argv, {quillora::shell::kApiBaseUrl, nullptr}); }
