/*
 * Prepares everything the launch reads before handing over: the switches, the ads object and the
 * layout are set first, and the resolution is fixed before the delegate measures the screen.
 */
#include "shell/Boot.h"

#include "host/Host.h"
#include "media/Ads.h"
#include "shell/JovarinAppDelegate.h"

namespace {
// The delegate object lives until the application ends.
Ref<JovarinAppDelegate>& delegateObject() {
    // Allocated once and never deleted, so static destruction at exit doesn't run the delegate's
    // destructor, which reaches into the host.
    static Ref<JovarinAppDelegate>* d = new Ref<JovarinAppDelegate>();
    return *d;
}
}  // namespace

void Boot::Start() {
    JV::_DEBUG_SCOREBOARD_TO_HINT_ = scoreBoardToHint;
    JV::_DEBUG_SCOREBOARD_TO_ITEMGET_ = scoreBoardToItemget;
    JV::_DEBUG_SCOREBOARD_TO_RESCUE_ = scoreBoardToRescue;
    JV::_DEBUG_SCOREBOARD_TO_RESULT_ = scoreBoardToResult;
    JV::_DEBUG_SCOREBOARD_TO_TOTALRESULT_ = scoreBoardToTotalResult;
    JV::_controlRelativePad_ = controlRelativePad;
    JV::_ALL_WEAPON_ = allWeapon;

    // Without an ads component the game runs with one that is never ready.
    if (!ads) ads = Ads::create();
    ads->gameId = JV::kGameID;
    ads->placement = JV::kRewardedAdID;
    JV::ads = ads;
    ads->Initialize();

    host::Screen& screen = *host::current().screen;
    // Integer division rounds each side down to a multiple of 16: 1170 becomes 1168.
    screen.setResolution(screen.width() / 16 * 16, screen.height() / 16 * 16, true);

    using Layout = JovarinAppDelegate::Layout;
    JovarinAppDelegate::layout = resoType == iPad   ? Layout::Tablet
                                 : resoType == Auto ? Layout::Auto
                                                    : Layout::Phone;
    delegateObject() = makeRef<JovarinAppDelegate>();
    JovarinAppDelegate::applicationDidFinishLaunching();
}
