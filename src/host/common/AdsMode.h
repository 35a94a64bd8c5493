// How a backend's rewarded-video service behaves. Off: no service at all, so
// nothing ever loads and no continue is offered. House: our own video, which
// loads and plays. Fail: loads, but every show fails.
#pragma once

#include <optional>
#include <string>

namespace host {

enum class AdsMode { Off, House, Fail };

// "off", "house", "fail"; nullopt for anything else.
inline std::optional<AdsMode> adsModeFromName(const std::string& name) {
    if (name == "off") return AdsMode::Off;
    if (name == "house") return AdsMode::House;
    if (name == "fail") return AdsMode::Fail;
    return std::nullopt;
}

inline const char* adsModeName(AdsMode m) {
    switch (m) {
        case AdsMode::Off:
            return "off";
        case AdsMode::House:
            return "house";
        case AdsMode::Fail:
            return "fail";
    }
    return "?";
}

}  // namespace host
