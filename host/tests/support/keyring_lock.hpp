/*
 * Opens a connection to the bus at the given address, asks the secret service which collection
 * "default" stands for, and has it lock that one. Failures are reported as failures of the running
 * test.
 */
#pragma once
// Locks the default collection of the keyring on a bus, as a screen lock or the user would.
#include <gio/gio.h>
#include <gtest/gtest.h>

namespace quillora::testing {

// Must return void, because ASSERT_NE leaves the function with a bare return; the caller carries
// on after such a failure.
inline void lock_default_collection(const char* address) {
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(bus, nullptr) << error->message;
  // The call consumes the floating `args`; the reply belongs to the caller, which must unref it.
  auto call = [&](const char* method, GVariant* args, const char* type) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", method,
        args, G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    EXPECT_NE(reply, nullptr) << method << ": " << (error ? error->message : "");
    return reply;
  };
  GVariant* alias = call("ReadAlias", g_variant_new("(s)", "default"), "(o)");
  ASSERT_NE(alias, nullptr);
  const gchar* path = nullptr;
  // "&o" borrows the path from `alias`, so `alias` may be released only after the Lock call has
  // used it.
  g_variant_get(alias, "(&o)", &path);
  const gchar* objects[] = {path, nullptr};
  GVariant* locked = call("Lock", g_variant_new("(^ao)", objects), "(aoo)");
  if (locked) g_variant_unref(locked);
  g_variant_unref(alias);
  g_object_unref(bus);
}

}  // namespace quillora::testing
