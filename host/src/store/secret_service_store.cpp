/*
 * Keeps one token in the Secret Service through libsecret's blocking calls. Each public operation
 * first passes through open(), which probes the session bus a single time over its own connection
 * and remembers the answer. Loading, saving and removing then address the entry by the same schema
 * and the same two attributes, and turn GLib errors into the store's own errors. When a lookup or
 * a clearing finds nothing, the lock state of the default collection decides between "no entry"
 * and a failure.
 */
#include "store/secret_service_store.hpp"

#include <libsecret/secret.h>

#include <cstdlib>
#include <string>

#include "util/utf8.hpp"

namespace quillora {
namespace {

// With SECRET_SCHEMA_NONE the schema's name takes part in matching, so changing the name or an
// attribute would leave entries already saved out of reach.
const SecretSchema* schema() {
  static const SecretSchema value = {"com.quillora.desktop.RefreshToken",
                                     SECRET_SCHEMA_NONE,
                                     {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
  return &value;
}

// The header's constants are string views, which promise no terminating NUL; these copies supply
// the C strings that libsecret's variadic calls need.
const std::string kService(kCredentialService);
const std::string kUser(kCredentialUser);

// The session bus, reached only through an address we can see: GLib would otherwise try
// to autolaunch a bus through X11.
std::string session_bus_address() {
  // An empty variable counts as unset and falls through to the runtime directory's socket.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
    return address;
  }
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string path = std::string(runtime) + "/bus";
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return "unix:path=" + path;
  }
  // An empty address tells the caller that there is no bus to try.
  return {};
}

bool bus_call_bool(GDBusConnection* bus, const char* method, const char* name) {
  GError* error = nullptr;
  // The call takes over the floating argument tuple, so it is not released here. GIO checks the
  // reply against "(b)", so a reply of another type arrives as an error, as does a wait beyond
  // 1000 ms.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  // "(b)" writes a gboolean, which is an int; a C++ bool here would be overrun.
  gboolean value = FALSE;
  g_variant_get(reply, "(b)", &value);
  g_variant_unref(reply);
  return value;
}

bool is_activatable(GDBusConnection* bus, const char* name) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListActivatableNames",
      nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  bool found = false;
  GVariantIter* names = nullptr;
  const gchar* entry = nullptr;
  g_variant_get(reply, "(as)", &names);
  // "&s" lends a string owned by the reply, so the entry is not freed and must not be used once
  // the reply is released. The iterator was allocated by g_variant_get and does need freeing.
  while (g_variant_iter_next(names, "&s", &entry)) {
    if (g_strcmp0(entry, name) == 0) found = true;
  }
  g_variant_iter_free(names);
  g_variant_unref(reply);
  return found;
}

bool secrets_provider_present() {
  const std::string address = session_bus_address();
  if (address.empty()) return false;
  GError* error = nullptr;
  // The message bus flag makes GDBus send the initial Hello, without which the bus refuses other
  // calls. The connection is not the process's shared one, so closing it below disturbs no other
  // user.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  const char* name = "org.freedesktop.secrets";
  // A provider that is not running yet still counts when the bus can start it on demand; a running
  // one spares the second call.
  const bool present = bus_call_bool(bus, "NameHasOwner", name) || is_activatable(bus, name);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return present;
}

// A locked collection hides its items from a lookup and a clearing, which then look like
// "nothing stored": the service is there, but the entry cannot be read or removed.
bool default_collection_locked() {
  GError* error = nullptr;
  // This libsecret wants the service object itself here (a NULL one is a critical warning).
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (!service) {
    g_clear_error(&error);
    return false;
  }
  SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &error);
  g_object_unref(service);
  // The collection can be null without an error when nothing carries the default alias. Both cases
  // answer "not locked", and the callers then take their empty result as it stands.
  if (!collection) {
    g_clear_error(&error);
    return false;
  }
  const bool locked = secret_collection_get_locked(collection);
  g_object_unref(collection);
  return locked;
}

}  // namespace

bool SecretServiceStore::open() {
  // Threads that arrive together wait here until the probe ends, so opened_ is written once and
  // read only after that.
  std::call_once(opened_once_, [this] { opened_ = secrets_provider_present(); });
  return opened_;
}

bool SecretServiceStore::is_available() { return open(); }

CmdResult<std::optional<std::string>> SecretServiceStore::load() {
  if (!open()) return store_errors::unavailable();
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service",
                                                          kService.c_str(), "user", kUser.c_str(), nullptr);
  // A null value also means "no such entry", so the error has to be looked at first.
  if (error) {
    g_clear_error(&error);
    return store_errors::read_failed();
  }
  if (!value) {
    if (default_collection_locked()) return store_errors::read_failed();
    return std::optional<std::string>();
  }
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  // The bytes belong to the value, so they are copied before it is released; the explicit length
  // keeps any NUL inside the token.
  std::string token(bytes, length);
  secret_value_unref(value);
  if (!is_valid_utf8(token)) return store_errors::read_failed();
  return std::optional<std::string>(std::move(token));
}

CmdResult<void> SecretServiceStore::save(std::string_view token) {
  if (!open()) return store_errors::unavailable();
  // The length is passed along, so the token needs no terminating NUL.
  SecretValue* value = secret_value_new(token.data(), static_cast<gssize>(token.size()), "text/plain");
  GError* error = nullptr;
  // An item with the same attributes in the collection is updated instead of a second one being
  // added, which is how a save replaces the old token.
  const gboolean stored = secret_password_store_binary_sync(
      schema(), SECRET_COLLECTION_DEFAULT, "Quillora desktop", value, nullptr, &error, "service",
      kService.c_str(), "user", kUser.c_str(), nullptr);
  secret_value_unref(value);
  if (error || !stored) {
    g_clear_error(&error);
    return store_errors::write_failed();
  }
  return {};
}

CmdResult<void> SecretServiceStore::remove() {
  if (!open()) return store_errors::unavailable();
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "service", kService.c_str(),
                                                      "user", kUser.c_str(), nullptr);
  if (error) {
    g_clear_error(&error);
    return store_errors::remove_failed();
  }
  // Clearing returns false without an error when nothing matched. That is success unless a locked
  // collection may be hiding the entry.
  if (!removed && default_collection_locked()) return store_errors::remove_failed();
  return {};
}

}  // namespace quillora
