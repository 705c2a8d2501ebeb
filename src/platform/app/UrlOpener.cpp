/*
 * Sorts addresses into kinds by length, characters and scheme, and builds the opener that a
 * setting names. Classifying and opening are separate steps: the log-only opener does not call
 * ClassifyUrl itself.
 */
#include "platform/app/UrlOpener.h"

#include "platform/app/SystemUrlOpener.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cctype>

namespace rv {
namespace {

constexpr size_t kMaxUrlLength = 2048;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    // The size test comes first because std::equal reads as many characters of `s` as the prefix
    // has.
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               // tolower is undefined for negative values, which a plain char above 0x7f can be.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool Printable(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        // Drops the space, control characters and DEL; bytes from 0x80 up pass, so UTF-8 text is
        // accepted.
        return u > 0x20 && u != 0x7f;
    });
}

}  // namespace

UrlKind ClassifyUrl(std::string_view url) {
    if (url.size() > kMaxUrlLength || !Printable(url)) {
        return UrlKind::Rejected;
    }
    if (StartsWithNoCase(url, "market://")) {
        return UrlKind::Store;
    }
    for (std::string_view scheme : {"https://", "http://"}) {
        if (StartsWithNoCase(url, scheme)) {
            std::string_view rest = url.substr(scheme.size());
            bool hasHost =
                !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
            return hasHost ? UrlKind::Web : UrlKind::Rejected;
        }
    }
    // An empty address also ends here, as it matches no scheme.
    return UrlKind::Rejected;
}

bool LogOnlyUrlOpener::Open(const std::string& url) {
    Log("<APP> OpenURL (not opened, log only): ", url);
    return true;
}

std::unique_ptr<UrlOpener> MakeUrlOpener(std::string_view setting) {
    if (setting == "system") {
        return std::make_unique<SystemUrlOpener>();
    }
    if (setting != "log") {
        LogWarning("<APP> unknown URL opener '", setting, "'; links will only be logged");
    }
    return std::make_unique<LogOnlyUrlOpener>();
}

}  // namespace rv
