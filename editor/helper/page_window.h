// The helper's window: a GtkPlug on the host's window with the web view, the
// page's script bridge, the "velto-ui" scheme and the folder chooser.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "editor/helper_channel.h"

namespace velto {

class PageWindow {
public:
    PageWindow(int channelFd, std::string uiRoot);
    ~PageWindow();
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;

    bool open(unsigned long parentWindow, const std::string& address, int width, int height);

private:
    static gboolean onChannel(gint fd, GIOCondition condition, gpointer self);
    static void onPageMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    static void onPagePainted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
    static void onWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self);
    static void onFolderChosen(GtkDialog* dialog, gint response, gpointer self);

    void handleLine(std::string_view line);
    void resize(int width, int height);
    void chooseFolder();
    void markPageReady();
    void sendLine(std::string_view tag, std::string_view body);

    int channelFd;
    std::string uiRoot;
    LineSplitter splitter;
    GtkWidget* plug = nullptr;
    WebKitWebView* webView = nullptr;
    GtkWidget* folderDialog = nullptr;
    bool pageReady = false;
};

}  // namespace velto
