/*
 * Brings the game up in a fixed order and saves it when the host takes it away. The launch
 * measures the screen, sizes the window and director from it, loads the records, registers the
 * host's handlers and then runs the title scene. Afterwards the handlers drive the class: focus
 * changes and quitting end in saveDataWithTemporaryExit(), and a play in progress also gets a
 * snapshot. g_handlersRegistered is shared by the launch, the destructor and shutdown(), so
 * handlers are cleared only while they are registered.
 */
#include "shell/JovarinAppDelegate.h"

#include "game/FieldExits.h"
#include "game/JV.h"
#include "records/SavedData.h"
#include "records/jvGameCenter.h"
#include "render/CCTextureCache.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScene.h"
#include "runtime/UIView.h"
#include "screens/TitleScene.h"
#include "screens/TotalResultScene.h"
#include "shell/UIScreen.h"

using namespace Scene2D;

namespace {
// The holder is never deleted, so the window isn't destroyed by static destruction at exit;
// shutdown() drops it explicitly.
Ref<UIWindow>& windowRef() {
    static Ref<UIWindow>* w = new Ref<UIWindow>();
    return *w;
}
bool g_handlersRegistered = false;
}  // namespace

JovarinAppDelegate::~JovarinAppDelegate() {
    if (g_handlersRegistered) host::current().events->clearHandlers();
    g_handlersRegistered = false;
}

UIWindow* JovarinAppDelegate::window() { return windowRef().get(); }
void JovarinAppDelegate::setWindow(const Ref<UIWindow>& value) { windowRef() = value; }

void JovarinAppDelegate::applicationDidFinishLaunching(host::Vec2) {
    host::Host& h = host::current();
    h.clock->setVSync(false);
    h.clock->setTargetFrameRate(30);

    Ref<UIScreen> screen = UIScreen::mainScreen();
    JV::isiPadSize = screen->isiPadSize();

    auto window = UIWindow::alloc();
    window->initWithFrame(screen->bounds());
    window->setIsUserInteractionEnabled(true);
    window->setIsMultipleTouchEnabled(true);
    windowRef() = window;

    // The director type has to be chosen before sharedDirector() creates the director; the timer
    // is the fallback when the display link is refused.
    if (!CCDirector::setDirectorType(CCDirectorTypeDisplayLink))
        CCDirector::setDirectorType(CCDirectorTypeNSTimer);
    CCDirector* director = CCDirector::sharedDirector();
    director->setProjection(CCDirectorProjection2D);
    director->setAnimationInterval(0.016666666666666666);
    director->attachInView(window.get());
    window->makeKeyAndVisible();

    // Read only after the window is attached, because the director takes its size from the view.
    JV::screenSize = director->winSize();
    director->setLogicalScreenSize(JV::screenSize);
    JV::safeTop = screen->topSafeArea();
    JV::safeBottom = screen->bottomSafeArea();
    CCLOG("screenSize:%@ safeTop:%@ safeBottom:%@", JV::screenSize, JV::safeTop, JV::safeBottom);

    animationPaused = false;
    JV::isiPad = false;
    JV::screenScale = 1;

    JV::initSounds();
    JV::initScores();
    loadAndInitOpenFeint();

    // Registered after the load above, so a focus or quit event can't write a save before the
    // stored data has been read.
    h.events->onFocusChanged([](bool focused) { FocusChanged(focused); });
    h.events->onLowMemory([] { applicationDidReceiveMemoryWarning(); });
    h.events->onQuitting([] { applicationWillTerminate(); });
    g_handlersRegistered = true;

    // Without the field's exits a stage could never end: refuse to start instead.
    FieldExits::require();
    director->runWithScene(TitleScene::scene());
}

void JovarinAppDelegate::loadAndInitOpenFeint() {
    // Lets the load run once per process; a repeat would put stored values over those of the
    // running game.
    if (isChecked) return;
    isChecked = true;
    if (!JV::gameCenter) JV::gameCenter = jvGameCenter::gameCenter();
    loadDataWithResumeTemporaryScore(true);
    TotalResultScene::syncHiScores();
    // No scene runs yet at launch, so there is no parent node to pass.
    TotalResultScene::checkAchievement(nullptr);
}

void JovarinAppDelegate::FocusChanged(bool isFocused) {
    if (isFocused) {
        applicationWillResignActive();
        return;
    }
    // A phone stops the game in the back and pauses it on the way back; a
    // desktop window plays on unseen, so the pause and snapshot come now.
    host::AppEvents* events = host::current().events;
    if (events && events->runsInBackground()) applicationWillResignActive();
    // Where the host runs in the background, a play in progress is saved twice: with false by
    // applicationWillResignActive(), then with true here.
    saveDataWithTemporaryExit(true);
}

void JovarinAppDelegate::applicationWillResignActive() {
    animationPaused = true;
    // Outside a play there is nothing to snapshot, so only the pause flag changes.
    if (!JV::isInPlay) return;
    records::writeInPlaySnapshot();
    JV::isBecomeActive = true;
    saveDataWithTemporaryExit(false);
}

void JovarinAppDelegate::applicationWillTerminate() { saveDataWithTemporaryExit(true); }

void JovarinAppDelegate::applicationDidReceiveMemoryWarning() {
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

void JovarinAppDelegate::applicationDidBecomeActive() {
    JV::isInPlay = records::readAndClearInPlayMarker();
    animationPaused = false;
}

void JovarinAppDelegate::applicationSignificantTimeChange() {
    // Makes the next frame's time step zero, so a jump of the clock isn't taken for elapsed game
    // time.
    CCDirector::sharedDirector()->setNextDeltaTimeZero(true);
}

void JovarinAppDelegate::saveDataWithTemporaryExit(bool temporaryExit) {
    records::saveDataWithTemporaryExit(temporaryExit);
}

void JovarinAppDelegate::loadDataWithResumeTemporaryScore(bool resumeScore) {
    records::loadDataWithResumeTemporaryScore(resumeScore);
}

void JovarinAppDelegate::shutdown() {
    if (g_handlersRegistered) host::current().events->clearHandlers();
    // Keeps a delegate destroyed after this from clearing the host's handlers a second time.
    g_handlersRegistered = false;
    windowRef() = nullptr;
}
