/*
 * Filters addresses by scheme and characters, then hands them to the installed opener. With no
 * opener, openUrl records the address and still reports success. The opener and the record share
 * one function-local state, and installing an opener leaves earlier records in place.
 */
#include "engine/core/OpenUrl.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
struct UrlState {
    std::function<bool(const std::string&)> opener;
    std::vector<std::string> recorded;
};
UrlState& st() {
    static UrlState s;
    return s;
}

// Only `s` is lowered, so `prefix` must already be lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}
} // namespace

bool isOpenableUrl(std::string_view url) {
    size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else if (startsWithNoCase(url, "mailto:"))
        rest = 7;
    else
        return false;
    if (url.size() <= rest) return false;
    // Unsigned, so that UTF-8 bytes above 0x7f don't turn negative and fail the control character
    // test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        logError("refused to open the address \"" + std::string(url) + "\" (only http, https and mailto)");
        return false;
    }
    UrlState& s = st();
    if (!s.opener) {
        s.recorded.emplace_back(url);
        return true;
    }
    if (!s.opener(std::string(url))) {
        logError("cannot open the address " + std::string(url));
        return false;
    }
    return true;
}

void setUrlOpener(std::function<bool(const std::string&)> opener) {
    st().opener = std::move(opener);
}

const std::vector<std::string>& recordedUrls() {
    return st().recorded;
}

void clearRecordedUrls() {
    st().recorded.clear();
}

} // namespace engine
