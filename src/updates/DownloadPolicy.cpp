/*
 * Decides from the text of a URL whether it may be fetched, using libcurl's own parser so that the
 * check reads the scheme and host as the transfer will. A host name other than localhost is not
 * looked up here, so it does not count as loopback.
 */
#include "DownloadPolicy.h"

#include "i18n/AsciiCase.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace vidmill {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};

std::string UrlPart(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK) {
        return {};
    }
    const std::unique_ptr<char, CurlTextDeleter> text(raw);
    return text.get();
}

}  // namespace

bool IsLoopbackAddress(std::string_view host) {
    if (EqualsIgnoreCase(host, "localhost")) {
        return true;
    }
    // IPv6 hosts stand in brackets in a URL, which inet_pton does not accept.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        const bool loopback = std::all_of(v6.s6_addr, v6.s6_addr + 15, [](uint8_t b) { return b == 0; }) &&
                              v6.s6_addr[15] == 1;
        const bool mapped = std::all_of(v6.s6_addr, v6.s6_addr + 10, [](uint8_t b) { return b == 0; }) &&
                            v6.s6_addr[10] == 0xFF && v6.s6_addr[11] == 0xFF && v6.s6_addr[12] == 127;
        return loopback || mapped;
    }
    return false;
}

std::string AllowedDownloadScheme(const std::string& url) {
    const std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return {};
    }
    std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme == "https" || (scheme == "http" && IsLoopbackAddress(UrlPart(parsed.get(), CURLUPART_HOST)))) {
        return scheme;
    }
    return {};
}

}  // namespace vidmill
