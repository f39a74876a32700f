/*
 * Reads a web page the way assistive technology does, through AT-SPI, and checks what it finds.
 * Elements are copied into plain `AccessibleNode` values, so the checks at the end work on a
 * snapshot and make no further bus calls. Events take another path: `pump` runs the GLib main
 * context, `on_event` sorts them into two queues in `State`, and the waiting methods drain those.
 * Nothing is queued between pumps by a thread of its own, so each public reader pumps first.
 */
#include "e2e/accessible_tree.hpp"

#include <atspi/atspi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

namespace quillora::testing {
namespace {

// A reply the tree did not give (the element went away meanwhile) is an empty value.
std::string take(gchar* text) {
  // Takes ownership: the GLib string is copied and freed here, so callers must not use the pointer
  // afterwards.
  if (text == nullptr) return {};
  std::string out(text);
  g_free(text);
  return out;
}

// Resetting to null lets one variable serve several calls in a row, since GLib expects an empty
// error on entry.
void drop(GError*& error) {
  if (error != nullptr) g_error_free(error);
  error = nullptr;
}

// Makes texts comparable: runs of blanks become one space and the ends are trimmed. For "  Save \n
// all " the leading blanks leave `space` false because `out` is empty, the middle run sets it
// once, and the trailing one is never written: "Save all".
std::string folded(const std::string& text) {
  std::string out;
  bool space = false;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    // The object replacement character WebKit puts for an embedded element is not text.
    if (blank) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  // The marker is three bytes in UTF-8, so a match skips two more besides the loop's own step.
  // Removing it can expose a space at an end ("Save " is left when the marker came last), which is
  // why trimming follows.
  std::string clean;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 3, "\xEF\xBF\xBC") == 0) {
      i += 2;
      continue;
    }
    clean += out[i];
  }
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  while (!clean.empty() && clean.front() == ' ') clean.erase(clean.begin());
  return clean;
}

// An element without the text interface gives an empty string. The end offset -1 asks for the text
// up to its end.
std::string text_of(AtspiAccessible* accessible) {
  AtspiText* text = atspi_accessible_get_text_iface(accessible);
  if (text == nullptr) return {};
  GError* error = nullptr;
  std::string out = take(atspi_text_get_text(text, 0, -1, &error));
  drop(error);
  g_object_unref(text);
  return folded(out);
}

// Each property is a separate query that may fail alone, for instance when the element vanishes
// midway. A failed string stays empty and the error is dropped before the next query, so the node
// is always returned, perhaps only partly filled.
AccessibleNode read_node(AtspiAccessible* accessible) {
  AccessibleNode node;
  const AtspiObject* object = ATSPI_OBJECT(accessible);
  // Bus name and object path together identify the element, as a path alone is unique only within
  // one application.
  if (object->app != nullptr && object->app->bus_name != nullptr) node.object = object->app->bus_name;
  if (object->path != nullptr) node.object += std::string(":") + object->path;
  GError* error = nullptr;
  // at-spi2-core 2.56 names the push button "button" where earlier ones said "push button";
  // the walks read the one name on every release.
  const AtspiRole kind = atspi_accessible_get_role(accessible, &error);
  drop(error);
  node.role = kind == ATSPI_ROLE_PUSH_BUTTON ? std::string("push button")
                                             : take(atspi_accessible_get_role_name(accessible, &error));
  drop(error);
  node.name = folded(take(atspi_accessible_get_name(accessible, &error)));
  drop(error);
  node.description = folded(take(atspi_accessible_get_description(accessible, &error)));
  drop(error);
  if (AtspiStateSet* states = atspi_accessible_get_state_set(accessible)) {
    node.focusable = atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE);
    node.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    node.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
    node.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    node.invalid = atspi_state_set_contains(states, ATSPI_STATE_INVALID_ENTRY) ||
                   atspi_state_set_contains(states, ATSPI_STATE_INVALID);
    node.required = atspi_state_set_contains(states, ATSPI_STATE_REQUIRED);
    node.editable = atspi_state_set_contains(states, ATSPI_STATE_EDITABLE);
    g_object_unref(states);
  }
  if (GHashTable* attributes = atspi_accessible_get_attributes(accessible, &error)) {
    // The element's own "live" is asked first, and the first attribute present ends the search
    // even if it is "off". An element that switches announcements off is therefore not made live
    // by its container.
    for (const char* key : {"live", "container-live"}) {
      if (const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, key))) {
        if (std::strcmp(value, "off") != 0) node.live = value;
        break;
      }
    }
    g_hash_table_unref(attributes);
  }
  drop(error);
  node.text = text_of(accessible);
  return node;
}

// The caller owns the returned reference and must unref it; null means the child could not be had,
// which the loops over children skip.
AtspiAccessible* child(AtspiAccessible* parent, int index) {
  GError* error = nullptr;
  AtspiAccessible* out = atspi_accessible_get_child_at_index(parent, index, &error);
  drop(error);
  return out;
}

int child_count(AtspiAccessible* accessible) {
  GError* error = nullptr;
  const int count = atspi_accessible_get_child_count(accessible, &error);
  drop(error);
  // A failed query reports -1, which becomes 0 so that callers simply loop over nothing.
  return std::max(count, 0);
}

AtspiRole role(AtspiAccessible* accessible) {
  GError* error = nullptr;
  const AtspiRole out = atspi_accessible_get_role(accessible, &error);
  drop(error);
  return out;
}

// The web page's document among the desktop's applications (only the program is on this bus).
AtspiAccessible* find_document(AtspiAccessible* from, int depth) {
  // The extra reference keeps ownership uniform: the result is the caller's to unref at any level,
  // and the recursion can release each intermediate child before returning it.
  if (role(from) == ATSPI_ROLE_DOCUMENT_WEB) return static_cast<AtspiAccessible*>(g_object_ref(from));
  if (depth == 0) return nullptr;
  const int count = child_count(from);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* next = child(from, i);
    if (next == nullptr) continue;
    AtspiAccessible* found = find_document(next, depth - 1);
    g_object_unref(next);
    if (found != nullptr) return found;
  }
  return nullptr;
}

// Elements that are not in the tree's reading order of a screen: hidden ones WebKit keeps.
void walk(AtspiAccessible* accessible, std::vector<AccessibleNode>& out, int depth) {
  // Parents come before their children and siblings keep their index order, so the list follows
  // the document. `depth` bounds the recursion; at 0 the node is still recorded but its children
  // are not.
  out.push_back(read_node(accessible));
  if (depth == 0) return;
  const int count = child_count(accessible);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* next = child(accessible, i);
    if (next == nullptr) continue;
    walk(next, out, depth - 1);
    g_object_unref(next);
  }
}

bool is_field(const AccessibleNode& node) {
  static const char* const kRoles[] = {"entry",     "password text", "spin button",
                                       "combo box", "check box",     "radio button",
                                       "list box",  "slider",        "date editor"};
  // The second condition catches editable elements with some other role, such as a rich text area,
  // provided they can take the focus.
  return std::any_of(std::begin(kRoles), std::end(kRoles), [&](const char* r) { return node.role == r; }) ||
         (node.editable && node.focusable);
}

// Roles whose name comes from what they show, so that the name holds the visible words.
bool named_by_content(const AccessibleNode& node) {
  return node.role == "push button" || node.role == "link" || node.role == "toggle button" ||
         node.role == "menu item" || node.role == "tab";
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through intact.
std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// The listener holds a raw pointer to this, so it must outlive the registration. It sits on the
// heap behind a unique_ptr, so moving that pointer into the tree does not change its address.
struct AccessibleTree::State {
  AtspiEventListener* listener = nullptr;
  std::deque<AccessibleEvent> events;
  // The window's new names, apart: waiting for a focus event takes the events before it.
  std::deque<AccessibleEvent> windows;
};

namespace {

void on_event(AtspiEvent* event, void* data) {
  auto* state = static_cast<AccessibleTree::State*>(data);
  // Types are compared by prefix below, because a delivered type can carry more detail after the
  // registered name.
  const std::string type = event->type != nullptr ? event->type : "";
  if (type.rfind("object:state-changed:focused", 0) == 0) {
    // The same event type reports gaining and losing the focus; detail1 is 1 for a gain, and
    // losses are ignored.
    if (event->detail1 == 1 && event->source != nullptr)
      state->events.push_back({"focus", read_node(event->source), {}});
  } else if (type.rfind("object:property-change:accessible-name", 0) == 0) {
    if (event->source != nullptr && role(event->source) == ATSPI_ROLE_FRAME &&
        G_VALUE_HOLDS_STRING(&event->any_data))
      state->windows.push_back(
          {"window", read_node(event->source),
           folded(g_value_get_string(&event->any_data) ? g_value_get_string(&event->any_data) : "")});
  } else if (event->source != nullptr) {
    // What remains are added children and inserted text, which matter only inside a live region.
    // The source is read first to learn that, so ordinary page changes are dropped here.
    AccessibleNode region = read_node(event->source);
    if (!region.live.empty()) {
      std::string detail;
      if (type.rfind("object:children-changed:add", 0) == 0 && G_VALUE_HOLDS_OBJECT(&event->any_data)) {
        auto* added = static_cast<AtspiAccessible*>(g_value_get_object(&event->any_data));
        if (added != nullptr) {
          const AccessibleNode inserted = read_node(added);
          // An added element is reported by its text, or by its name if it shows none, such as a
          // labelled image.
          detail = inserted.text.empty() ? inserted.name : inserted.text;
        }
      } else if (G_VALUE_HOLDS_STRING(&event->any_data)) {
        detail = folded(g_value_get_string(&event->any_data) ? g_value_get_string(&event->any_data) : "");
      }
      state->events.push_back({"live", std::move(region), std::move(detail)});
    }
  }
  // The callback owns the event, so it is freed on every path, ignored events included.
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

// What arrived on the bus meanwhile is dispatched, without waiting.
void pump() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace

std::unique_ptr<AccessibleTree> AccessibleTree::connect(std::string& why) {
  // 0 is success and 1 means AT-SPI was already initialised, so a second connection in the same
  // process is accepted.
  if (atspi_init() > 1) {
    why = "no accessibility bus (atspi_init failed)";
    return nullptr;
  }
  auto state = std::make_unique<State>();
  // The bare state pointer is what `on_event` gets back as `data`.
  state->listener = atspi_event_listener_new(on_event, state.get(), nullptr);
  for (const char* type : {"object:state-changed:focused", "object:children-changed:add",
                           "object:text-changed:insert", "object:property-change:accessible-name"}) {
    GError* error = nullptr;
    if (!atspi_event_listener_register(state->listener, type, &error)) {
      why = std::string("cannot listen to ") + type + ": " + (error != nullptr ? error->message : "");
      drop(error);
      g_object_unref(state->listener);
      return nullptr;
    }
  }
  return std::unique_ptr<AccessibleTree>(new AccessibleTree(std::move(state)));
}

AccessibleTree::AccessibleTree(std::unique_ptr<State> state) : state_(std::move(state)) {}

AccessibleTree::~AccessibleTree() {
  // The same four types as in `connect`; a type added there must be added here too.
  for (const char* type : {"object:state-changed:focused", "object:children-changed:add",
                           "object:text-changed:insert", "object:property-change:accessible-name"})
    atspi_event_listener_deregister(state_->listener, type, nullptr);
  g_object_unref(state_->listener);
  // Events already on their way are dispatched while `state_` is still alive, since members are
  // destroyed only after this body.
  pump();
}

// Tries until the document appears, as a page may still be loading. At least one attempt is made
// even with 0 seconds, and an empty list means none was found in time. The search goes 12 levels
// below the desktop and the copy 64 below the document.
std::vector<AccessibleNode> AccessibleTree::page(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    pump();
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* document = find_document(desktop, 12);
    g_object_unref(desktop);
    if (document != nullptr) {
      std::vector<AccessibleNode> out;
      walk(document, out, 64);
      g_object_unref(document);
      pump();
      return out;
    }
    if (std::chrono::steady_clock::now() >= end) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Hands over the queued focus and live events and empties the queue, so a second call returns only
// newer ones. Window names stay queued for `window_names`.
std::vector<AccessibleEvent> AccessibleTree::events() {
  pump();
  std::vector<AccessibleEvent> out(state_->events.begin(), state_->events.end());
  state_->events.clear();
  return out;
}

// Consumes events in order of arrival: those before the match are discarded, those behind it stay
// for the next call. The deadline is checked only once the queue is empty, so events that have
// already arrived are considered even with 0 seconds.
std::optional<AccessibleEvent> AccessibleTree::until(
    const std::function<bool(const AccessibleEvent&)>& wanted, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    pump();
    while (!state_->events.empty()) {
      AccessibleEvent next = std::move(state_->events.front());
      state_->events.pop_front();
      if (wanted(next)) return next;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Returns the names passed through on the way, not just the wanted one. On success the last entry
// equals `name`; at the deadline the list holds whatever came, possibly nothing, so the caller
// must look at the end of it.
std::vector<std::string> AccessibleTree::window_names(const std::string& name, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::string> out;
  for (;;) {
    pump();
    while (!state_->windows.empty()) {
      out.push_back(std::move(state_->windows.front().detail));
      state_->windows.pop_front();
      if (out.back() == name) return out;
    }
    if (std::chrono::steady_clock::now() >= end) return out;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Returns one line per problem, so an empty result means that no shown element broke these rules.
std::vector<std::string> unreadable(const std::vector<AccessibleNode>& page) {
  std::vector<std::string> out;
  for (const auto& node : page) {
    // What is not shown is not met (a closed dialog, the hidden shell behind a gate).
    if (!node.showing) continue;
    // Tested before the focusable check, since headings usually cannot take the focus and would be
    // skipped there.
    if (node.role == "heading" && node.name.empty() && node.text.empty())
      out.push_back("a heading without text");
    if (!node.focusable || !node.enabled) continue;
    // A focusable heading may go without a name if it has text. For roles named by content, case
    // is ignored and the name may say more: "Save file" passes for a visible "save", while "Store"
    // is reported.
    if (node.name.empty() && !(node.role == "heading" && !node.text.empty()))
      out.push_back("no name: " + describe(node));
    else if (named_by_content(node) && !node.text.empty() &&
             lower(node.name).find(lower(node.text)) == std::string::npos)
      out.push_back("name without its visible text: " + describe(node));
  }
  return out;
}

// A heading is never also counted as a field, even if it is editable. Comparing the paired totals
// shows whether some element lacks its name.
TreeCounts count(const std::vector<AccessibleNode>& page) {
  TreeCounts out;
  for (const auto& node : page) {
    if (node.role == "heading") {
      ++out.headings;
      if (!node.name.empty() || !node.text.empty()) ++out.titled_headings;
    } else if (is_field(node)) {
      ++out.fields;
      if (!node.name.empty()) ++out.named_fields;
    }
  }
  return out;
}

// Matches the start of the name, so "Save" also finds "Save file", and an empty `name` finds the
// first node of that role.
std::optional<AccessibleNode> find(const std::vector<AccessibleNode>& page, const std::string& role,
                                   const std::string& name) {
  for (const auto& node : page)
    if (node.role == role && node.name.rfind(name, 0) == 0) return node;
  return std::nullopt;
}

std::string describe(const AccessibleNode& node) {
  std::string out = node.role + " \"" + node.name + "\"";
  // Text equal to the name is left out as it would only repeat it, and long values are cut to 80
  // bytes to keep messages short.
  if (!node.text.empty() && node.text != node.name) out += " showing \"" + node.text.substr(0, 80) + "\"";
  if (!node.description.empty()) out += " described \"" + node.description.substr(0, 80) + "\"";
  if (node.invalid) out += " invalid";
  if (node.required) out += " required";
  if (!node.enabled) out += " disabled";
  return out;
}

}  // namespace quillora::testing
