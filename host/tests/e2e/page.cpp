/*
 * Drives a page over one WebDriver session: a query by role and name is resolved inside the page
 * by a polling script, and the element reference it returns is used to build the request that
 * clicks, types or moves the pointer. Keyboard and pointer input that names no element goes out as
 * lists of action steps instead. Waiting is done by the scripts themselves, in find and until, so
 * the C++ side makes one blocking call for each wait. Failures come back as false, null or an
 * empty optional, with the reason left in why_; success does not clear it, so it is meaningful
 * only right after a failed call.
 */
#include "e2e/page.hpp"

#include <cmath>
#include <fstream>
#include <iostream>

namespace quillora::testing {
namespace {

using nlohmann::json;

// The fixed property name under which the WebDriver standard wraps an element reference in JSON.
constexpr const char* kElementKey = "element-6066-11e4-a52e-4f735466cecf";
// Measured by the page's own clock inside the polling scripts. The session's script timeout has to
// be longer, or the driver would cut a script off before it could report what the page showed.
constexpr int kPatienceMs = 20000;

// Roles and accessible names as assistive technology would read them, close enough for the
// elements of this front end: aria-label, aria-labelledby, the field's <label>, else the text
// without the parts hidden from assistive technology.
constexpr const char* kFind = R"(
  const [query, scope, patience, done] = arguments;
  const norm = (t) => (t ?? '').replace(/\s+/g, ' ').trim();
  const textOf = (node) => {
    if (node.nodeType === Node.TEXT_NODE) return node.data;
    if (node.nodeType !== Node.ELEMENT_NODE || node.getAttribute('aria-hidden') === 'true') return '';
    if (node.getAttribute('role') === 'img' && node.hasAttribute('aria-label')) return ' ' + node.getAttribute('aria-label') + ' ';
    return [...node.childNodes].map(textOf).join('');
  };
  const nameOf = (el) => {
    if (el.hasAttribute('aria-label')) return norm(el.getAttribute('aria-label'));
    const by = el.getAttribute('aria-labelledby');
    if (by) return norm(by.split(/\s+/).map((id) => document.getElementById(id)?.textContent ?? '').join(' '));
    if (el.labels && el.labels.length > 0) return norm(el.labels[0].textContent);
    return norm(textOf(el));
  };
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const selectors = {
    button: 'button, [role=button]',
    link: 'a[href], [role=link]',
    heading: query.level ? `h${query.level}` : 'h1, h2, h3, h4, h5, h6, [role=heading]',
    radio: 'input[type=radio], [role=radio]',
    img: '[role=img], img',
    application: '[role=application]',
    region: 'section[aria-label], section[aria-labelledby], [role=region]',
    complementary: 'aside, [role=complementary]',
    option: 'option',
    textbox: '[role=textbox], textarea',
  };
  const search = () => {
    const root = scope ?? document;
    if (query.role === 'field') {
      for (const label of root.querySelectorAll('label')) {
        if (norm(label.textContent) !== query.name) continue;
        const control = label.control ?? document.getElementById(label.htmlFor);
        if (control && shown(control)) return control;
      }
      // A control named by elements of its own (aria-labelledby), the first being its label.
      for (const control of root.querySelectorAll('input[aria-labelledby], select[aria-labelledby], textarea[aria-labelledby]')) {
        const first = document.getElementById(control.getAttribute('aria-labelledby').split(/\s+/)[0]);
        if (first && norm(first.textContent) === query.name && shown(control)) return control;
      }
      return null;
    }
    if (query.role === 'text') {
      // What is on the screen, read or not by assistive technology (the initials are not).
      const matches = [...root.querySelectorAll('body *')].filter((el) => shown(el) && norm(el.innerText ?? el.textContent) === query.name);
      return matches.find((el) => !matches.some((other) => other !== el && el.contains(other))) ?? null;
    }
    const selector = selectors[query.role];
    if (!selector) return null;
    // An option of a closed list has no box of its own; its list must be shown.
    const visible = (el) => (el instanceof HTMLOptionElement ? el.closest('select') !== null && shown(el.closest('select')) : shown(el));
    return [...root.querySelectorAll(selector)].find((el) => visible(el) && nameOf(el) === query.name) ?? null;
  };
  const started = performance.now();
  const look = () => {
    const found = search();
    if (found) return done({ found });
    if (performance.now() - started > patience) return done({ missing: true, page: norm(document.body.innerText).slice(0, 600) });
    setTimeout(look, 50);
  };
  look();)";

// Expects a reference such as find returns; at() throws on JSON without the key.
std::string element_id(const json& element) { return element.at(kElementKey).get<std::string>(); }

}  // namespace

// A level of 0 is left out, so heading("Conferir documento", 2) reads: heading "Conferir
// documento" (level 2).
std::string Query::describe() const {
  return role + " \"" + name + "\"" + (level ? " (level " + std::to_string(level) + ")" : "") +
         (scope.is_null() ? "" : " (inside an element)");
}

// The element must be shown as well as match, and the search is repeated every 50 ms, so callers
// need no wait of their own after an action that redraws the page.
std::optional<json> Page::find(const Query& query) {
  const json wire = {{"role", query.role}, {"name", query.name}, {"level", query.level}};
  // The order must match the destructuring at the top of kFind; the driver appends the callback as
  // the fourth argument. A null scope makes the script search the whole document.
  const auto reply = session_.execute_async(kFind, json::array({wire, query.scope, kPatienceMs}));
  if (!reply.ok) {
    why_ = "looking for " + query.describe() + " failed: " + reply.value.dump();
    return std::nullopt;
  }
  // Here the script ran but its patience ran out: the reply then carries up to 600 characters of
  // the page's text in place of an element.
  if (!reply.value.contains("found")) {
    why_ =
        "no " + query.describe() + " on the page, which shows: " + reply.value.value("page", std::string());
    return std::nullopt;
  }
  return reply.value["found"];
}

bool Page::click(const Query& query) {
  const auto element = find(query);
  if (!element) return false;
  // WebDriver wants a JSON object as the body of a POST, even for a command without parameters.
  const json empty = json::object();
  const auto reply = session_.command("POST", "/element/" + element_id(*element) + "/click", &empty);
  if (!reply.ok) why_ = "clicking " + query.describe() + " failed: " + reply.value.dump();
  return reply.ok;
}

// Sends the text to the element itself, which the driver focuses first. What the field already
// holds is kept; replace is the one that overwrites.
bool Page::type(const Query& query, const std::string& keys) {
  const auto element = find(query);
  if (!element) return false;
  const json body = {{"text", keys}};
  const auto reply = session_.command("POST", "/element/" + element_id(*element) + "/value", &body);
  if (!reply.ok) why_ = "typing into " + query.describe() + " failed: " + reply.value.dump();
  return reply.ok;
}

// Two separate typings, each finding the field anew, and the second is skipped when the first
// fails. Typing nothing would leave the selected text in place, so empty keys become a Backspace
// (U+E003).
bool Page::replace(const Query& query, const std::string& keys) {
  // Control+A on its own: the modifier is let go only at the end of a typing.
  return type(query, "\uE009a") && type(query, keys.empty() ? std::string("\uE003") : keys);
}

// Each byte becomes one key, which is why the text must be ASCII: a multi-byte character would be
// split. "31" gives four steps: 3 down, 3 up, 1 down, 1 up.
bool Page::keys(const std::string& text) {
  json steps = json::array();
  for (const char c : text) {
    const std::string key(1, c);
    steps.push_back({{"type", "keyDown"}, {"value", key}});
    steps.push_back({{"type", "keyUp"}, {"value", key}});
  }
  // json::array keeps the outer list an array though it holds a single input source.
  const json body = {{"actions", json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", steps}}})}};
  const auto reply = session_.command("POST", "/actions", &body);
  if (!reply.ok) why_ = "typing \"" + text + "\" failed: " + reply.value.dump();
  return reply.ok;
}

bool Page::press(const std::vector<std::string>& keys) {
  json steps = json::array();
  // Each string goes out whole, so the multi-byte code points of keys such as End or Enter stay
  // intact, unlike in keys().
  for (const auto& key : keys) {
    steps.push_back({{"type", "keyDown"}, {"value", key}});
    steps.push_back({{"type", "keyUp"}, {"value", key}});
  }
  const json body = {{"actions", json::array({{{"type", "key"}, {"id", "keyboard"}, {"actions", steps}}})}};
  const auto reply = session_.command("POST", "/actions", &body);
  // Sent even when the presses failed, so that no key stays down for the next call. Its own reply
  // is ignored: the result is that of the presses.
  session_.command("DELETE", "/actions");
  if (!reply.ok) why_ = "pressing keys failed: " + reply.value.dump();
  return reply.ok;
}

// The driver keeps the state of a source under its id, so successive calls move the same mouse on
// from where the last one left it.
bool Page::pointer(const json& steps) {
  const json body = {{"actions", json::array({{{"type", "pointer"},
                                               {"id", "mouse"},
                                               {"parameters", {{"pointerType", "mouse"}}},
                                               {"actions", steps}}})}};
  const auto reply = session_.command("POST", "/actions", &body);
  if (!reply.ok) why_ = "pointer actions failed: " + reply.value.dump();
  return reply.ok;
}

bool Page::draw(const Query& area, const std::vector<std::pair<double, double>>& points) {
  const auto element = find(area);
  // One point makes no stroke, so with fewer than two nothing is sent.
  if (!element || points.size() < 2) return false;
  const auto rect = session_.command("GET", "/element/" + element_id(*element) + "/rect");
  if (!rect.ok) {
    why_ = "no rectangle for " + area.describe() + ": " + rect.value.dump();
    return false;
  }
  const double left = rect.value["x"], top = rect.value["y"], width = rect.value["width"],
               height = rect.value["height"];
  json steps = json::array();
  // Turns fractions of the element into whole pixels. With left 100 and width 400, 0.25 gives 200
  // and 1.1 gives 540, beyond the right edge; nothing is clamped, since strokes may leave the
  // element.
  const auto move = [&](double fx, double fy) {
    steps.push_back({{"type", "pointerMove"},
                     {"duration", 0},
                     {"origin", "viewport"},
                     {"x", static_cast<int>(std::lround(left + fx * width))},
                     {"y", static_cast<int>(std::lround(top + fy * height))}});
  };
  // The pointer reaches the first point with the button still up, so the stroke begins there and
  // not where the mouse was before. The loop below therefore starts at index 1.
  move(points.front().first, points.front().second);
  steps.push_back({{"type", "pointerDown"}, {"button", 0}});
  for (std::size_t i = 1; i < points.size(); ++i) move(points[i].first, points[i].second);
  steps.push_back({{"type", "pointerUp"}, {"button", 0}});
  return pointer(steps);
}

bool Page::hover(const Query& query) {
  const auto element = find(query);
  if (!element) return false;
  // With an element as the origin, x and y are offsets from its centre, so 0, 0 is the centre
  // itself.
  return pointer(
      json::array({{{"type", "pointerMove"}, {"duration", 0}, {"origin", *element}, {"x", 0}, {"y", 0}}}));
}

bool Page::move_pointer(int x, int y) {
  return pointer(
      json::array({{{"type", "pointerMove"}, {"duration", 0}, {"origin", "viewport"}, {"x", x}, {"y", y}}}));
}

// The condition becomes the body of a function, so it needs its own return and sees only the
// caller's arguments: for args [201] the script receives [201, done], and the condition's
// arguments[0] is 201. A condition that throws counts as not yet true, so it may touch elements
// that do not exist yet.
bool Page::until(const std::string& condition, json args) {
  const std::string script =
      "const done = arguments[arguments.length - 1];\n"
      "const args = [...arguments].slice(0, -1);\n"
      "const holds = () => { try { return (function () {" +
      condition +
      "}).apply(null, args); } catch (e) { return false; } };\n"
      "const started = performance.now();\n"
      "const check = () => holds() ? done(true) : performance.now() - started > " +
      std::to_string(kPatienceMs) +
      " ? done(false) : setTimeout(check, 50);\n"
      "check();";
  const auto reply = session_.execute_async(script, std::move(args));
  if (reply.ok && reply.value == true) return true;
  // A reply that is ok means the time ran out, and the page's text helps; otherwise the driver's
  // error is the reason.
  why_ = "this never held: " + condition +
         (reply.ok ? "; the page shows: " + page_text() : "; " + reply.value.dump());
  return false;
}

json Page::eval(const std::string& script, json args) {
  const auto reply = session_.execute(script, std::move(args));
  if (!reply.ok) {
    why_ = "script failed: " + reply.value.dump();
    return nullptr;
  }
  return reply.value;
}

// Two results are kept apart: a command the host rejects still completes the script and returns as
// an object with ok false, while null means the script itself failed. The script has no time limit
// of its own.
json Page::invoke(const std::string& command, json args) {
  constexpr const char* kInvoke = R"(
    const [command, args, done] = arguments;
    window.__QUILLORA_INTERNALS__.invoke(command, args).then(
      (value) => done({ ok: true, value }),
      (failure) => done({ ok: false, value: failure }));)";
  const auto reply = session_.execute_async(kInvoke, json::array({command, std::move(args)}));
  if (!reply.ok) {
    why_ = "invoking " + command + " failed: " + reply.value.dump();
    return nullptr;
  }
  return reply.value;
}

// A screenshot waits for the next frame the web view presents, and a page that does not
// change presents none. A point of the corner that changes by less than one colour level
// each frame keeps frames coming until the screenshot is taken; the fonts are in by then.
constexpr const char* kStartFrames = R"(
  const done = arguments[0];
  document.fonts.ready.then(() => {
    const dot = document.createElement('div');
    dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
    document.documentElement.appendChild(dot);
    let running = true, odd = false;
    const tick = () => {
      if (!running) return;
      odd = !odd;
      dot.style.background = odd ? 'rgba(0,0,0,0.002)' : 'transparent';
      requestAnimationFrame(tick);
    };
    window.__quilloraStopFrames = () => { running = false; dot.remove(); };
    requestAnimationFrame(tick);
    done(true);
  });)";
// Does nothing when no frames were started; the delete leaves no trace of the helper in the page.
constexpr const char* kStopFrames = "window.__quilloraStopFrames?.(); delete window.__quilloraStopFrames;";

bool Page::shot(const std::string& name) {
  const auto started = session_.execute_async(kStartFrames);
  if (!started.ok) {
    why_ = "could not prepare the screenshot " + name + ": " + started.value.dump();
    return false;
  }
  const auto png = session_.screenshot_png();
  // Comes before the result is checked, so the dot is removed from the page whether or not there
  // is a picture.
  session_.execute(kStopFrames);
  if (!png) {
    // The empty result carries no reason, so the command is sent again for its error text. The cut
    // to 400 characters matters if this second try succeeds and answers with a whole encoded
    // image.
    why_ = "no screenshot for " + name + ": " +
           session_.command("GET", "/screenshot").value.dump().substr(0, 400);
    return false;
  }
  std::filesystem::create_directories(shots_);
  const auto path = shots_ / (name + ".png");
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is printed. An earlier picture of the same name is overwritten.
  std::ofstream(path, std::ios::binary) << *png;
  std::cout << "screenshot: " << path.string() << "\n";
  return true;
}

// Leaves why_ alone and falls back to a fixed word, so trouble reading the page cannot hide the
// failure being described.
std::string Page::page_text() {
  const auto reply =
      session_.execute("return document.body.innerText.replace(/\\s+/g, ' ').trim().slice(0, 600);");
  return reply.ok && reply.value.is_string() ? reply.value.get<std::string>() : std::string("(unreadable)");
}

}  // namespace quillora::testing
