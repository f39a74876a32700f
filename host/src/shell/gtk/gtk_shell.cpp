#include "shell/gtk/gtk_shell.hpp"

#include "app/app_state.hpp"
#include "shell/assets/asset_set.hpp"
#include "shell/bridge/page_script.hpp"
#include "shell/gtk/compositing_probe.hpp"
#include "shell/gtk/context_menu.hpp"
#include "shell/gtk/desktop_browser.hpp"
#include "shell/gtk/gtk_scheme_request.hpp"
#include "shell/links/navigation_policy.hpp"

namespace quillora::shell {
namespace {

// Nothing of WebKit's reaches the disk (no cache, no storage, no HSTS or media-key records:
// a page's storage would hold what the physician typed), and the web process that runs the
// pages, pdf.js and the decoders of whatever the service sends is confined by WebKit's
// sandbox (bubblewrap with a system-call filter, xdg-dbus-proxy for the buses): its own
// namespaces, no network, a read-only view of the system's files and none of the home
// folder (off only where it cannot run: program/web_sandbox.hpp). Set before the first web
// process starts.
WebKitWebContext* confined_web_context(bool sandbox) {
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(context, sandbox ? TRUE : FALSE);
  return context;
}

void ignore_recent_files_change(GtkRecentManager*) {}

// The file dialogs add nothing to the desktop's recent files, which other programs list and
// the desktop's search reads: the exam files, logos and saved copies carry the patients'
// names. With GTK's setting off the dialogs show no recent files, but they still hand every
// pick to the recent-files manager, which would then write the desktop's list out emptied,
// erasing what other programs put there; its write on a change is the class's handler of
// "changed", so this process never writes the list (nor, since the program does not end
// through gtk_main, at the end). Before the manager exists and before the setting changes.
void keep_recent_files_untouched() {
  auto* manager_class = static_cast<GtkRecentManagerClass*>(g_type_class_ref(GTK_TYPE_RECENT_MANAGER));
  manager_class->changed = ignore_recent_files_change;
  g_object_set(gtk_settings_get_default(), "gtk-recent-files-enabled", FALSE, nullptr);
}

}  // namespace

GtkShell::GtkShell(AppState& state, Dispatcher& dispatcher, const AppContext& context, ShellSettings settings,
                   std::function<Compositing()> compositing)
    : state_(state),
      context_info_(context),
      settings_(std::move(settings)),
      compositing_(std::move(compositing)),
      loop_(g_main_loop_new(nullptr, FALSE)),
      context_(confined_web_context(settings_.web_sandbox)),
      content_(webkit_user_content_manager_new()),
      web_settings_(webkit_settings_new()),
      router_(dispatcher, *this),
      browser_(std::make_shared<DesktopBrowser>([this] { return shown_window(); })),
      dialogs_(std::make_shared<GtkFileDialogs>(queue_, [this] { return shown_window(); })) {
  keep_recent_files_untouched();
  ipc_ = std::make_unique<IpcRequests>(queue_, IpcGate(settings_.page_origins, new_bridge_token()), router_,
                                       [this]() -> PageView* { return window_.get(); });
  schemes_ = std::make_unique<PrivateSchemes>(app_assets(), state_.pdf_store, *ipc_);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  for (const std::string_view scheme : kPrivateSchemes) {
    const std::string name(scheme);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
    webkit_web_context_register_uri_scheme(context_, name.c_str(), serve_scheme, this, nullptr);
  }

  // The page interface reaches the page before any of its scripts, in the main frame only;
  // the policy does not apply to user scripts.
  const std::string source = page_interface_script(ipc_->gate().token());
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);

  webkit_settings_set_enable_javascript(web_settings_, TRUE);
  webkit_settings_set_enable_developer_extras(web_settings_, settings_.developer_tools);
  // Light whatever the desktop's colour mode. Set only when it is not already: any setting of it
  // has GTK load its theme again, some 13 ms of start-up.
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (dark) g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr);
}

WebKitWebView* GtkShell::create_main_window(bool automation) {
  if (compositing_) apply_compositing(web_settings_, compositing_());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_, "settings",
      web_settings_, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  window_ = std::make_unique<MainWindow>(context_info_, view);
  web_process_ =
      std::make_unique<WebProcessWatch>(view, window_->window(), settings_.start_url, state_.page_keep);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), this);
  keep_editing_context_menu(view);
  g_signal_connect(view, "close", G_CALLBACK(on_close_requested), this);
  g_signal_connect(window_->window(), "map-event", G_CALLBACK(on_mapped), this);
  g_signal_connect(window_->window(), "destroy", G_CALLBACK(on_destroyed), this);
  webkit_web_view_load_uri(view, settings_.start_url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window_->window()));
  gtk_window_present(window_->window());
  return view;
}

void GtkShell::run() { g_main_loop_run(loop_); }

void GtkShell::present_main_window() {
  if (window_) gtk_window_present(window_->window());
}

void GtkShell::close_main_window() {
  if (window_) {
    gtk_widget_destroy(GTK_WIDGET(window_->window()));
  } else {
    g_main_loop_quit(loop_);
  }
}

FittableWindow* GtkShell::find_window(std::string_view label) {
  return label == context_info_.window.label ? window_.get() : nullptr;
}

WindowSnapshot GtkShell::snapshot() { return window_ ? window_->snapshot() : WindowSnapshot{}; }

void GtkShell::serve_scheme(WebKitURISchemeRequest* request, gpointer raw) {
  auto* self = static_cast<GtkShell*>(raw);
  const char* scheme = webkit_uri_scheme_request_get_scheme(request);
  self->schemes_->serve(scheme ? scheme : "", std::make_shared<GtkSchemeRequest>(request, self->main_view()));
}

gboolean GtkShell::decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer raw) {
  auto* self = static_cast<GtkShell*>(raw);
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  // Responses go ahead: what may load was decided with the navigation.
  if (!new_window && type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  const bool clicked =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      webkit_navigation_action_is_user_gesture(action);
  switch (decide_navigation({uri, new_window, clicked}, self->settings_.page_origins)) {
    case NavigationDecision::allow: return FALSE;
    case NavigationDecision::open_in_browser: self->browser_->open(uri); break;
    case NavigationDecision::ignore: break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean GtkShell::on_mapped(GtkWidget*, GdkEvent*, gpointer raw) {
  auto* self = static_cast<GtkShell*>(raw);
  if (self->set_up_) return FALSE;
  self->set_up_ = true;
  // After the map the window manager has framed the window, so its frame extents are known.
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* shell = static_cast<GtkShell*>(data);
        // Closed before its set-up came round: nothing left to fit, and no failure.
        if (!shell->window_) return G_SOURCE_REMOVE;
        if (auto fitted = set_up_main_window(*shell); !fitted && shell->setup_failed_) {
          shell->setup_failed_(fitted.error());
        }
        return G_SOURCE_REMOVE;
      },
      self);
  return FALSE;
}

void GtkShell::on_close_requested(WebKitWebView*, gpointer raw) {
  auto* self = static_cast<GtkShell*>(raw);
  if (self->window_) gtk_widget_destroy(GTK_WIDGET(self->window_->window()));
}

void GtkShell::on_destroyed(GtkWidget*, gpointer raw) {
  auto* self = static_cast<GtkShell*>(raw);
  // From here on there is no window: channel items and PDF requests find no main view.
  self->web_process_.reset();
  self->window_.reset();
  // What the page kept for a page loaded again goes with its window.
  self->state_.page_keep.drop();
  if (self->destroyed_) self->destroyed_();
  g_main_loop_quit(self->loop_);
}

}  // namespace quillora::shell
