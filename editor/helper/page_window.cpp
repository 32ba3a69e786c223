#include "editor/helper/page_window.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtkx.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "editor/page_delivery.h"
#include "editor/ui_scheme.h"

namespace velto {
namespace {

// Installed before the page's own scripts, in the top frame only.
constexpr const char* kBridgeScript =
    "(function () {  if (window.veltoHost) { return; }  var handlers = [];  window.veltoHost = {    postMessage: "
    "function (message) {      window.webkit.messageHandlers.velto.postMessage(JSON.stringify(message));    },    "
    "onMessage: function (handler) { handlers.push(handler); },    _deliver: function (message) {      for (var i "
    "= 0; i < handlers.length; i += 1) {        try { handlers[i](message); } catch (error) { console.error(error); "
    "}      }    }  };})();";

// Set on the plug's window once the page has drawn itself, for whoever holds
// the parent window (tests wait for it).
constexpr const char* kPageReadyProperty = "_VELTO_PAGE_READY";

// A JSON string literal for `text`.
std::string jsonQuoted(const char* text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char* p = text; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += *p;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += *p;
        }
    }
    return out + "\"";
}

std::string stringBody(WebKitJavascriptResult* result, bool& isString) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    isString = value != nullptr && jsc_value_is_string(value);
    if (!isString) return {};
    gchar* text = jsc_value_to_string(value);
    std::string body = text != nullptr ? text : "";
    g_free(text);
    return body;
}

}  // namespace

PageWindow::PageWindow(int fd, std::string root) : channelFd(fd), uiRoot(std::move(root)) {}

PageWindow::~PageWindow() {
    if (folderDialog != nullptr) gtk_widget_destroy(folderDialog);
}

bool PageWindow::open(unsigned long parentWindow, const std::string& address, int width, int height) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Connected before registering, so no early message is missed.
    g_signal_connect(content, "script-message-received::velto", G_CALLBACK(onPageMessage), this);
    g_signal_connect(content, "script-message-received::veltoPainted", G_CALLBACK(onPagePainted), this);
    webkit_user_content_manager_register_script_message_handler(content, "velto");
    webkit_user_content_manager_register_script_message_handler(content, "veltoPainted");
    WebKitUserScript* script = webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, "velto-ui", onSchemeRequest, this, nullptr);
    webView = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    g_object_unref(context);
    g_object_unref(content);

    // Software drawing: an idle page then costs a percent or two of a core
    // instead of a constant GL compositing load.
    WebKitSettings* settings = webkit_web_view_get_settings(webView);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(webView, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);

    plug = gtk_plug_new(static_cast<Window>(parentWindow));
    g_signal_connect(plug, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(plug), GTK_WIDGET(webView));
    gtk_widget_show_all(plug);
    // A parent that speaks no XEmbed never maps the plug: map it by hand.
    GdkWindow* window = gtk_widget_get_window(plug);
    if (window == nullptr) return false;
    gdk_window_show(window);
    resize(width, height);

    g_unix_fd_add(channelFd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onChannel, this);
    webkit_web_view_load_uri(webView, address.c_str());
    return true;
}

gboolean PageWindow::onChannel(gint fd, GIOCondition /*condition*/, gpointer self) {
    auto* window = static_cast<PageWindow*>(self);
    char buffer[65536];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) return G_SOURCE_CONTINUE;
    if (got <= 0) {
        // The plug-in closed its end or is gone: nothing left to show for.
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    window->splitter.feed(buffer, static_cast<std::size_t>(got),
                          [window](std::string_view line) { window->handleLine(line); });
    return G_SOURCE_CONTINUE;
}

void PageWindow::handleLine(std::string_view line) {
    if (line.empty()) return;
    const std::string body(line.size() > 2 ? line.substr(2) : std::string_view{});
    switch (line[0]) {
        case 'D': {
            // A byte that is not UTF-8 (a folder name in another encoding) is
            // shown as a replacement character rather than losing the message.
            gchar* valid = g_utf8_make_valid(body.data(), static_cast<gssize>(body.size()));
            const std::string script = pageDeliveryScript(valid);
            g_free(valid);
            webkit_web_view_evaluate_javascript(webView, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
            break;
        }
        case 'S': {
            int width = 0;
            int height = 0;
            if (std::sscanf(body.c_str(), "%d %d", &width, &height) == 2) resize(width, height);
            break;
        }
        case 'C': chooseFolder(); break;
        case 'Q': gtk_main_quit(); break;
        default: break;
    }
}

void PageWindow::resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // The host counts device pixels; GTK counts logical ones, several device
    // pixels each on a HiDPI screen (GDK_SCALE), where the page then draws sharp.
    const int scale = std::max(1, gtk_widget_get_scale_factor(plug));
    width = std::max(1, width / scale);
    height = std::max(1, height / scale);
    // A plug ignores gtk_window_resize; its GDK window is moved by hand.
    gtk_window_set_default_size(GTK_WINDOW(plug), width, height);
    gtk_widget_set_size_request(GTK_WIDGET(webView), width, height);
    if (GdkWindow* window = gtk_widget_get_window(plug)) gdk_window_move_resize(window, 0, 0, width, height);
}

void PageWindow::sendLine(std::string_view tag, std::string_view body) {
    std::string line(tag);
    if (!body.empty()) {
        line += ' ';
        line += body;
    }
    line += '\n';
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t written = send(channelFd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        sent += static_cast<std::size_t>(written);
    }
}

void PageWindow::onPageMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    bool isString = false;
    std::string body = stringBody(result, isString);
    // Only texts count; a line break can only sit between JSON tokens, where a
    // space means the same and keeps the message on one line.
    if (!isString) return;
    for (char& c : body) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    static_cast<PageWindow*>(self)->sendLine("M", body);
}

void PageWindow::onPagePainted(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
    static_cast<PageWindow*>(self)->markPageReady();
}

void PageWindow::markPageReady() {
    if (pageReady) return;
    pageReady = true;
    GdkWindow* window = gtk_widget_get_window(plug);
    if (window != nullptr) {
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
        const Atom property = XInternAtom(display, kPageReadyProperty, False);
        const unsigned char one = 1;
        XChangeProperty(display, GDK_WINDOW_XID(window), property, XA_CARDINAL, 8, PropModeReplace, &one, 1);
        XFlush(display);
    }
    sendLine("P", {});
}

void PageWindow::onSchemeRequest(WebKitURISchemeRequest* request, gpointer self) {
    auto* window = static_cast<PageWindow*>(self);
    UiResponse response;
    if (!serveUiRequest(window->uiRoot, webkit_uri_scheme_request_get_path(request), response)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file in the editor bundle");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const gsize length = response.body.size();
    gpointer bytes = g_memdup2(response.body.data(), length);
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes, static_cast<gssize>(length), g_free);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    const std::string contentType = std::string(response.mimeType) + "; charset=utf-8";
    webkit_uri_scheme_response_set_content_type(answer, contentType.c_str());
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
    g_object_unref(stream);
}

void PageWindow::onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self) {
    static_cast<PageWindow*>(self)->sendLine("L", "web process ended; reloading the page");
    webkit_web_view_reload(view);
}

void PageWindow::chooseFolder() {
    if (folderDialog != nullptr) {
        gtk_window_present(GTK_WINDOW(folderDialog));
        return;
    }
    folderDialog =
        gtk_file_chooser_dialog_new("Choose a sound bank folder", nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                    "_Cancel", GTK_RESPONSE_CANCEL, "_Choose", GTK_RESPONSE_ACCEPT, nullptr);
    g_signal_connect(folderDialog, "response", G_CALLBACK(onFolderChosen), this);
    gtk_widget_show(folderDialog);
}

void PageWindow::onFolderChosen(GtkDialog* dialog, gint response, gpointer self) {
    auto* window = static_cast<PageWindow*>(self);
    gchar* folder = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
    const std::string answer = folder != nullptr
                                   ? "{\"type\":\"velto.folderPicked\",\"ok\":true,\"path\":" + jsonQuoted(folder) + "}"
                                   : std::string("{\"type\":\"velto.folderPicked\",\"ok\":false,\"cancelled\":true}");
    g_free(folder);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    window->folderDialog = nullptr;
    window->sendLine("K", answer);
}

}  // namespace velto
