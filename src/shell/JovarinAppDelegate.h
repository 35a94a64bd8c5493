// The application delegate: the launch sequence and the reactions to the
// host's focus, low-memory and quit events. Its state is class-wide.
#pragma once

#include <string>

#include "foundation/NSObject.h"
#include "host/Host.h"

class UIWindow;

class JovarinAppDelegate : public NSObject {
public:
    ~JovarinAppDelegate() override;

    static void applicationDidFinishLaunching(host::Vec2 safeArea = {});
    static UIWindow* window();
    static void setWindow(const Ref<UIWindow>& value);
    static void loadAndInitOpenFeint();
    static void FocusChanged(bool isFocused);
    static void applicationWillResignActive();
    static void applicationWillTerminate();
    static void applicationDidReceiveMemoryWarning();
    static void applicationDidBecomeActive();
    static void applicationSignificantTimeChange();
    static void saveDataWithTemporaryExit(bool temporaryExit);
    static void loadDataWithResumeTemporaryScore(bool resumeScore);

    // Which layout the launch takes: the phone's, the tablet's (JV::isiPad,
    // which turns on the two-player modes), or the tablet's on tablet-shaped
    // screens only. Set by the start-up component before the launch.
    enum class Layout { Phone, Tablet, Auto };
    static inline Layout layout = Layout::Phone;

    static inline bool animationPaused = false;
    static inline bool isChecked = false;

    // Ends the process's use of the runtime (tests): the scene, the window and
    // the registered host handlers go.
    static void shutdown();
};
