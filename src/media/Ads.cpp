/*
 * Passes rewarded-video requests to the host's ads service and turns its answers into flag
 * changes, log lines and delegate calls. Initialize, load and show each hand the service a lambda
 * that later calls one of the handlers below. A successful load raises isReady, while starting a
 * show, or failing a load or a show, lowers it, so another load must succeed before it is true
 * again. Requests go out whatever the flags say.
 */
#include "media/Ads.h"

#include "foundation/NSLog.h"
#include "host/Host.h"

namespace {

host::RewardedVideo* service() { return host::current().ads; }
}  // namespace

void Ads::Initialize() {
    auto* s = service();
    Ref<Ads> self(this);
    s->initialize(gameId, false, [self, placement = placement](bool ok, const std::string& err) {
        if (ok)
            self->OnInitializationComplete();
        else
            self->OnInitializationFailed(err);
    });
}

void Ads::LoadRewardedAds() {
    auto* s = service();
    // The lambda's reference keeps this object alive until the service drops the callback. The
    // placement is copied too, so changing the member meanwhile does not alter what is reported.
    Ref<Ads> self(this);
    s->load(placement, [self, placement = placement](bool ok, const std::string& err) {
        if (ok)
            self->OnUnityAdsAdLoaded(placement);
        else
            self->OnUnityAdsFailedToLoad(placement, err);
    });
}

void Ads::ShowRewardedAds(std::function<void(int)> d) {
    // Stored before show() is called, so that even an answer arriving within that call finds the
    // new delegate.
    delegateOfAdsCompleted = std::move(d);
    auto* s = service();
    OnUnityAdsShowStart(placement);
    Ref<Ads> self(this);
    s->show(placement, [self, placement = placement](host::AdResult r) {
        switch (r) {
            case host::AdResult::Completed:
                self->OnUnityAdsShowComplete(placement, COMPLETED);
                break;
            case host::AdResult::Skipped:
                self->OnUnityAdsShowComplete(placement, SKIPPED);
                break;
            case host::AdResult::Unknown:
                self->OnUnityAdsShowFailure(placement, "the video could not be shown");
                break;
        }
    });
}

void Ads::OnInitializationComplete() {
    NS::NSLog("ads: initialization complete");
    isInitialized = true;
}
void Ads::OnInitializationFailed(const std::string& message) {
    NS::NSLog("ads: initialization failed: " + message);
    isInitialized = false;
}
void Ads::OnUnityAdsAdLoaded(const std::string& placement) {
    NS::NSLog("ads: loaded " + placement);
    isReady = true;
    if (delegateOfAdsLoaded) delegateOfAdsLoaded();
}
void Ads::OnUnityAdsFailedToLoad(const std::string& placement, const std::string& message) {
    NS::NSLog("ads: failed to load " + placement + ": " + message);
    isReady = false;
}
void Ads::OnUnityAdsShowFailure(const std::string& placement, const std::string& message) {
    NS::NSLog("ads: show failed " + placement + ": " + message);
    isReady = false;
    // A failed show reaches the same delegate as a finished one, with UNKNOWN (2) as its outcome.
    if (delegateOfAdsCompleted) delegateOfAdsCompleted(UNKNOWN);
}
void Ads::OnUnityAdsShowStart(const std::string& placement) {
    NS::NSLog("ads: show started " + placement);
    isReady = false;
}
void Ads::OnUnityAdsShowComplete(const std::string& placement, int outcome) {
    NS::NSLog("ads: show complete " + placement + " " + std::to_string(outcome));
    if (delegateOfAdsCompleted) delegateOfAdsCompleted(outcome);
}
