/*
 * Checks a link's text and, if it passes, hands it to the installed opener or, without one, to
 * LinkLauncher. open() runs refusal(), which gives either a reason, logged with the text made
 * printable, or the link to open. One mutex guards the opener and is also held around the calls to
 * LinkLauncher; an installed opener is copied out and called after the lock is released.
 */
#include "platform/app/SystemLinks.h"

#include "platform/app/LinkLauncher.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    SystemLinks::Opener opener;
};

State& state() {
    static State s;
    return s;
}

constexpr size_t maximumLoggedLength = 200;

// The refused text as a quoted, printable string.
std::string printable(std::string_view text) {
    std::string out = "\"";
    // The limit counts input characters, not output: 200 control bytes can become 800 characters,
    // four for each.
    for (size_t i = 0; i < text.size() && i < maximumLoggedLength; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    if (text.size() > maximumLoggedLength) out += " (cut)";
    return out;
}

bool isAlpha(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// A bracketed host needs something between the brackets, so "[]" fails. Other hosts need at least
// one letter or digit, so "..." and "-" fail although their characters are allowed.
bool validHost(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[') // an IPv6 literal
        return host.size() > 2 && host.back() == ']' &&
               std::all_of(host.begin() + 1, host.end() - 1,
                           [](char c) { return isHexDigit(c) || c == ':' || c == '.'; });
    bool letterOrDigit = false;
    for (char c : host) {
        if (isAlpha(c) || isDigit(c))
            letterOrDigit = true;
        else if (c != '-' && c != '.' && c != '_' && c != '~' && c != '%')
            return false;
    }
    return letterOrDigit;
}

bool validPort(std::string_view port) {
    // At most five digits reach std::stoi, so it can neither throw nor overflow; 65535 passes and
    // 65536 does not.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return false;
    return std::stoi(std::string(port)) <= 65535;
}

// Why the link is refused, or none; `accepted` gets the link with its scheme in lower case.
std::optional<std::string> refusal(std::string_view url, std::string& accepted) {
    if (url.empty()) return "the link is empty";
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7f) return "a link may hold only printable ASCII characters without spaces";
    }
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return "only http and https links are opened";
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return "only http and https links are opened";
    const std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return "the link has no host";
    // In "//host:8080/a" the first delimiter is at 11, so 9 characters, "host:8080", are taken.
    // With no delimiter, npos - 2 is still a huge count and substr stops at the end.
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (authority.empty()) return "the link has no host";
    if (authority.find('@') != std::string_view::npos) return "links with a user name are not opened";
    std::string_view host = authority;
    std::optional<std::string_view> port;
    // Colons inside an IPv6 literal do not start a port, so there the closing bracket is searched
    // for. "[::1]:80" has it at 4, which makes portColon 5, the host "[::1]" and the port "80";
    // "[::1]x" is refused because index 5 holds no colon. Without a port, portColon is the size or
    // npos and the whole authority stays the host.
    const size_t hostEnd = authority.front() == '[' ? authority.find(']') : authority.find(':');
    if (authority.front() == '[' && hostEnd == std::string_view::npos) return "the link's host is not valid";
    const size_t portColon = authority.front() == '[' ? hostEnd + 1 : hostEnd;
    if (portColon < authority.size()) {
        if (authority[portColon] != ':') return "the link's host is not valid";
        host = authority.substr(0, portColon);
        port = authority.substr(portColon + 1);
    }
    if (!validHost(host)) return "the link's host is not valid";
    if (port && !validPort(*port)) return "the link's port is not valid";
    // Only the scheme changes case; the rest is copied as given, since a path can be
    // case-sensitive.
    accepted = scheme + std::string(url.substr(colon));
    return std::nullopt;
}

} // namespace

bool SystemLinks::open(const std::string& url) {
    std::string accepted;
    if (const std::optional<std::string> reason = refusal(url, accepted)) {
        Log::warning("refused to open link " + printable(url) + ": " + *reason);
        return false;
    }
    if (Trace::on()) Trace::record("link", nullptr, accepted);
    State& s = state();
    Opener opener;
    {
        std::lock_guard lock(s.mutex);
        // Each accepted link also collects earlier children that have ended, so they do not pile
        // up between calls to reapChildren().
        LinkLauncher::reap();
        if (!s.opener) return LinkLauncher::launch(accepted, printable(accepted));
        // The copy keeps the callable alive if setOpener() replaces it during the call.
        opener = s.opener;
    }
    // Called unlocked: an opener may itself log or open another link.
    return opener(accepted);
}

void SystemLinks::setOpener(Opener opener) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.opener = std::move(opener);
}

size_t SystemLinks::reapChildren() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return LinkLauncher::reap();
}

} // namespace engine
