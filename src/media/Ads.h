// The rewarded-video wrapper: one placement, two flags and two callbacks.
#pragma once

#include <functional>
#include <string>

#include "foundation/NSObject.h"

class Ads : public NSObject {
public:
    // Show outcomes.
    static constexpr int SKIPPED = 0, COMPLETED = 1, UNKNOWN = 2;

    static Ref<Ads> create() { return makeRef<Ads>(); }

    void Initialize();
    void SetDelegateOfAdsLoaded(std::function<void()> d) { delegateOfAdsLoaded = std::move(d); }
    void SetDelegateOfAdsCompleted(std::function<void(int)> d) { delegateOfAdsCompleted = std::move(d); }
    void LoadRewardedAds();
    void ShowRewardedAds(std::function<void(int)> d);

    // The service's game identifier (a setting, given at start-up) and the placement.
    std::string gameId;
    std::string placement = "Rewarded_Android";

    bool isInitialized = false;
    bool isReady = false;
    std::function<void()> delegateOfAdsLoaded;
    std::function<void(int)> delegateOfAdsCompleted;

    // The service's callbacks.
    void OnInitializationComplete();
    void OnInitializationFailed(const std::string& message);
    void OnUnityAdsAdLoaded(const std::string& placement);
    void OnUnityAdsFailedToLoad(const std::string& placement, const std::string& message);
    void OnUnityAdsShowFailure(const std::string& placement, const std::string& message);
    void OnUnityAdsShowStart(const std::string& placement);
    void OnUnityAdsShowComplete(const std::string& placement, int outcome);
};
