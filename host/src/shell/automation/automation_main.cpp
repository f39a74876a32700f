// The test program: the Quillora desktop program that WebDriver may drive, pointed at the
// local service double (or at the address given with --api-base-url=).
#include "api_base_url.hpp"
#include "shell/automation/automation_hooks.hpp"

int main(int argc, char** argv) {
  using namespace quillora::shell;
  static AutomationHooks hooks(parse_automation_options(argc, argv));
  const auto options = parse_automation_options(argc, argv);
  static const std::string base_url = options.api_base_url.value_or(std::string(kAutomationApiBaseUrl));
  run(argc, argv, {base_url, &hooks});
}
