// The HTTPS download through libcurl: HTTPS only (redirects included), no
// cookies and no connection reuse, the product's time-outs, and the CA bundle
// named by CURL_CA_BUNDLE when set. The calling thread blocks until the
// transfer ends.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "banks/hosted_platform.h"

namespace velto {

namespace {

// A function-local static runs curl_global_init exactly once, even across threads; its result is
// not checked.
void initialiseCurlOnce() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

struct Received {
    std::vector<std::uint8_t>* data;
    std::uint64_t limit;
};

// libcurl hands over size * count bytes per call, and returning fewer aborts the transfer. The
// check comes before the append, so data never exceeds the limit: with limit 100 and 90 bytes
// held, a 20-byte chunk aborts.
std::size_t appendReceived(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const std::size_t length = size * count;
    if (received->data->size() + length > received->limit) return 0;  // aborts the transfer
    received->data->insert(received->data->end(), bytes, bytes + length);
    return length;
}

// Lets the easy handle be cleaned up on every return path of downloadHttps.
struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void configure(CURL* curl, const std::string& url, const HostedFetchLimits& limits, Received& received,
               char* errorBuffer) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Both lists allow only https, so an https URL that redirects to plain http fails instead of
    // being followed.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its time-outs, which matters when other threads are
    // running.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.totalTimeoutSeconds);
    // The request time-out: fail when less than a byte a second arrives for that long.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.idleTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // Value 2 requires the certificate's name to match the host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const char* caBundle = std::getenv("CURL_CA_BUNDLE");
    if (caBundle != nullptr && caBundle[0] != '\0') curl_easy_setopt(curl, CURLOPT_CAINFO, caBundle);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendReceived);
    // received and errorBuffer are locals of downloadHttps and must outlive curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
}

}  // namespace

bool urlScheme(const std::string& url, std::string& scheme) {
    initialiseCurlOnce();
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return false;
    char* part = nullptr;
    // CURLU_NON_SUPPORT_SCHEME lets any scheme parse, so a non-https URL still yields its scheme
    // and the caller can reject it by name.
    const bool ok = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                    curl_url_get(parsed, CURLUPART_SCHEME, &part, 0) == CURLUE_OK;
    if (ok) {
        scheme = part;
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    // part stays null when parsing fails, and curl_free does nothing with null.
    curl_free(part);
    curl_url_cleanup(parsed);
    return ok;
}

bool downloadHttps(const std::string& url, const HostedFetchLimits& limits, std::vector<std::uint8_t>& data,
                   std::string& error) {
    initialiseCurlOnce();
    data.clear();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        error = "cannot start the download";
        return false;
    }
    Received received{&data, limits.maxDownloadBytes};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    configure(curl.get(), url, limits, received, errorBuffer);
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        data.clear();
        // The error buffer usually says more than the generic text for the result code.
        error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        return false;
    }
    long status = 0;
    // After redirects this is the status of the last response; anything but 200, such as 206,
    // fails.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        data.clear();
        error = "HTTP " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace velto
