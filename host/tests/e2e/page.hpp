#pragma once
// The real window's page, seen as a physician sees it: elements found by their role and
// accessible name, by the label of a field or by their text, then clicked, typed into and
// drawn on with real input events through WebDriver.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/webdriver_session.hpp"

namespace quillora::testing {

struct Query {
  std::string role;  // button, link, heading, radio, img, region, complementary, option, textbox, field (by
                     // label), text
  std::string name;
  nlohmann::json scope = nullptr;  // an element to search in
  int level = 0;                   // headings: 1 … 6, 0 for any

  std::string describe() const;
};

inline Query button(std::string name, nlohmann::json scope = nullptr) {
  return {"button", std::move(name), std::move(scope)};
}
inline Query link(std::string name, nlohmann::json scope = nullptr) {
  return {"link", std::move(name), std::move(scope)};
}
inline Query heading(std::string name, int level = 0) { return {"heading", std::move(name), nullptr, level}; }
inline Query field(std::string label) { return {"field", std::move(label)}; }
inline Query text(std::string shown) { return {"text", std::move(shown)}; }
inline Query option(std::string name) { return {"option", std::move(name)}; }

class Page {
 public:
  Page(WebDriverSession& session, std::filesystem::path shots)
      : session_(session), shots_(std::move(shots)) {}

  // Each waits (at most 20 s) for the element to be shown. On failure `why()` says what was
  // sought and what the page showed instead.
  std::optional<nlohmann::json> find(const Query& query);
  bool click(const Query& query);
  bool type(const Query& query, const std::string& keys);
  // Selects the whole text of the input and types `keys` over it; empty keys delete it.
  bool replace(const Query& query, const std::string& keys);
  // Types into whatever holds the focus, key by key, as a person at the keyboard does (`type`
  // focuses its element first). ASCII text.
  bool keys(const std::string& text);
  // Presses keys in order on whatever holds the focus, each string one key (a character, or
  // WebDriver's code point of Tab, Enter, Page Down…), then releases every key.
  bool press(const std::vector<std::string>& keys);
  // Pointer down at the first point, through the others, up at the last; points are fractions
  // of the element's width and height, and may lie outside it.
  bool draw(const Query& area, const std::vector<std::pair<double, double>>& points);
  // Rests the pointer on the element's centre, or on a point of the viewport.
  bool hover(const Query& query);
  bool move_pointer(int x, int y);
  // Until `condition` (a script returning a truthy value) holds; false after 20 s.
  bool until(const std::string& condition, nlohmann::json args = nlohmann::json::array());
  // The value of a synchronous script; null on failure.
  nlohmann::json eval(const std::string& script, nlohmann::json args = nlohmann::json::array());
  // A host command through the page interface, as the front end calls it:
  // {"ok": true, "value": answer} or {"ok": false, "value": the error}; null when the script failed.
  nlohmann::json invoke(const std::string& command, nlohmann::json args = nlohmann::json::object());
  // <shots>/<name>.png; false when no screenshot could be taken.
  bool shot(const std::string& name);

  const std::string& why() const { return why_; }

 private:
  bool pointer(const nlohmann::json& actions);
  std::string page_text();

  WebDriverSession& session_;
  std::filesystem::path shots_;
  std::string why_;
};

}  // namespace quillora::testing
