/*
 * Feeds a run with touches and writes down what the game did with them. For a frame, touchesFor
 * takes the events of the script or the bot, lets the synth turn them into touches in pixels and
 * passes those to the recorder and the session. afterFrame then notes the frame's number and
 * writes a state line when the interval is due. At the end finish writes the last state if no
 * periodic dump covered it, and finishedWriting, called after it, closes the file and tells
 * whether the dumps got through.
 */
#include "app/Driver.h"

#include <cxxabi.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <typeinfo>

#include "app/Bot.h"
#include "app/GameState.h"
#include "app/Json.h"
#include "app/SessionLink.h"
#include "game/JV.h"
#include "runtime/CCDirector.h"
#include "runtime/CCScene.h"

namespace app {

// __cxa_demangle returns memory from malloc, so it is released with free. When demangling fails
// the raw type name is used. Everything up to the last "::" is cut: app::Bot becomes Bot.
std::string className(const void*, const std::type_info& type) {
    int status = 0;
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : type.name();
    std::free(d);
    auto colon = s.rfind("::");
    if (colon != std::string::npos) s = s.substr(colon + 2);
    return s;
}

Driver::Driver(const Options& o, host::Host& h, ScriptPlayer script, InputRecorder* recorder)
    : o_(o), h_(h), script_(std::move(script)), recorder_(recorder) {
    if (o.autoplay) {
        Bot::Settings settings;
        settings.mode = o.autoplayMode;
        bot_ = std::make_unique<Bot>(settings);
    }
    if (!o.stateJson.empty()) {
        // A dash selects standard output, which is not ours to close; stateToStdout_ keeps both
        // the destructor and finishedWriting from doing so.
        if (o.stateJson == "-") {
            state_ = stdout;
            stateToStdout_ = true;
        } else {
            state_ = std::fopen(o.stateJson.c_str(), "w");
            if (!state_) {
                std::fprintf(stderr, "jovarin: --state-json %s: cannot be written: %s\n", o.stateJson.c_str(),
                             std::strerror(errno));
                // The run goes on without dumps. With state_ null this flag is what makes
                // finishedWriting return false later.
                stateFailed_ = true;
            }
        }
    }
}

Driver::~Driver() {
    // Reached with an open file only when finishedWriting did not run, since that sets state_ to
    // null.
    if (state_ && !stateToStdout_) std::fclose(state_);
}

// A second call returns the stored result of the first, because state_ is null by then.
bool Driver::finishedWriting() {
    if (!state_) return !stateFailed_;
    errno = 0;
    bool ok = std::fflush(state_) == 0 && !std::ferror(state_) && writeErrno_ == 0;
    // The error of the first failed dump wins over errno, which may be zero or belong to a later
    // step.
    int error = writeErrno_ ? writeErrno_ : errno;
    if (!stateToStdout_) {
        // fclose stands before ok so that it runs even after an earlier failure; the other way
        // round the short circuit would leave the file open.
        ok = std::fclose(state_) == 0 && ok;
        if (!ok && error == 0) error = errno;
    } else {
        std::clearerr(state_);  // said here, not again as standard output at exit
    }
    state_ = nullptr;
    if (!ok)
        std::fprintf(stderr, "jovarin: --state-json %s: could not be written: %s\n",
                     stateToStdout_ ? "- (standard output)" : o_.stateJson.c_str(),
                     std::strerror(error ? error : EIO));
    stateFailed_ = !ok;
    return ok;
}

// A screen 960 pixels wide over 480 logical units gives 2. A logical size of zero keeps the scale
// at 1, which also avoids dividing by zero.
PixelScale pixelScale(const host::Host& h) {
    float lw = JV::screenSize.width, lh = JV::screenSize.height;
    PixelScale s;
    if (lw > 0) s.x = static_cast<float>(h.screen->width()) / lw;
    if (lh > 0) s.y = static_cast<float>(h.screen->height()) / lh;
    return s;
}

void recordPlayerTouches(host::Host& h, InputRecorder* recorder, std::function<uint64_t()> frame) {
    // The callback keeps a reference to h and the bare recorder pointer, so both must outlive the
    // registered frame steps.
    h.frames->add([&h, recorder, frame = std::move(frame)] {
        const PixelScale s = pixelScale(h);
        const uint64_t f = frame();
        if (recorder) {
            recorder->setScale(s.x, s.y);
            recorder->record(f, h.touches->touches());
        }
        recordSessionTouches(f, h.touches->touches(), s.x, s.y);
    });
}

void Driver::updateScale() {
    const PixelScale s = pixelScale(h_);
    synth_.setScale(s.x, s.y);
    sx_ = s.x;
    sy_ = s.y;
    if (recorder_) recorder_->setScale(s.x, s.y);
}

std::vector<host::Touch> Driver::touchesFor(uint64_t f) {
    // Comes first: the synth multiplies by the scale and the recorder divides by it, so both need
    // the value of this frame.
    updateScale();
    // The script is read on even when a bot is there; its events for the frame are then dropped.
    auto events = script_.eventsAt(f);
    if (bot_) events = bot_->eventsFor(f);
    auto touches = synth_.frameTouches(f, events);
    if (recorder_) recorder_->record(f, touches);
    recordSessionTouches(f, touches, sx_, sy_);
    return touches;
}

namespace {
template <class A>
void jsonArray(std::ostringstream& o, const A& a) {
    // Elements go out through operator<< without quotes, so this suits numbers and not strings.
    o << '[';
    bool first = true;
    for (auto v : a) {
        if (!first) o << ',';
        first = false;
        o << v;
    }
    o << ']';
}
}  // namespace

std::string Driver::shownScene() {
    using namespace Scene2D;
    CCScene* running = CCDirector::sharedDirector()->runningScene().get();
    if (!running) return "";
    // A scene made by scene() holds the screen's layer as its first child.
    CCNode* shown = running;
    if (!running->isTransition() && running->children() && running->children()->count() > 0)
        shown = running->children()->objectAtIndex(0).get();
    // typeid of the object itself, not of the pointer, gives the class it was created as rather
    // than CCNode.
    return className(shown, typeid(*shown));
}

std::string Driver::stateJson(uint64_t frame) {
    using namespace Scene2D;
    std::ostringstream o;
    o << "{\"frame\":" << frame;
    o << ",\"scene\":";
    jsonString(o, shownScene());
    o << ",\"isSurvivalMode\":" << (JV::isSurvivalMode ? "true" : "false");
    o << ",\"isVersusMode\":" << (JV::isVersusMode ? "true" : "false");
    o << ",\"is2P\":" << (JV::is2P ? "true" : "false");
    o << ",\"isUra\":" << (JV::isUra ? "true" : "false");
    o << ",\"stageNumber\":" << JV::stageNumber;
    o << ",\"score\":" << JV::score;
    o << ",\"currentLife\":";
    jsonArray(o, JV::currentLife);
    o << ",\"selectedDifficulty\":" << JV::selectedDifficulty;
    o << ",\"gameOverCount\":" << JV::gameOverCount;
    o << ",\"rescuedCount\":" << JV::rescuedCount;
    o << ",\"maxCombo\":" << JV::maxCombo;
    o << ",\"hiscore\":";
    jsonArray(o, JV::hiscore);
    o << ",\"survivaledScenes\":";
    jsonArray(o, JV::survivaledScenes);
    // Only the tablet layout reaches the two-player modes and their records.
    if (JV::isiPad) {
        o << ",\"hiscore2P\":";
        jsonArray(o, JV::hiscore2P);
        o << ",\"survivaledScenes2P\":";
        jsonArray(o, JV::survivaledScenes2P);
    }
    o << ",\"isInPlay\":" << (JV::isInPlay ? "true" : "false");
    // Adds members that start with their own comma, so it has to stand after at least one member
    // and before the closing brace.
    appendGameState(o);
    o << '}';
    return o.str();
}

void Driver::writeState(uint64_t frame) {
    if (!state_ || writeErrno_) return;  // after a failed write (a reader gone) nothing more lands
    std::string s = stateJson(frame);
    errno = 0;
    std::fputs(s.c_str(), state_);
    std::fputc('\n', state_);
    // Flushing each line lets a reader follow along and shows a failure at the dump that caused
    // it. EIO stands in when errno was left at zero, since zero in writeErrno_ means no failure.
    if (std::fflush(state_) != 0 || std::ferror(state_)) writeErrno_ = errno ? errno : EIO;
}

void Driver::afterFrame(uint64_t f) {
    lastFrame_ = f;
    ranAny_ = true;
    // Frames count from 0, hence the + 1: an interval of 10 writes after frames 9, 19 and 29. Zero
    // turns periodic dumps off.
    if (o_.stateEvery > 0 && (f + 1) % static_cast<uint64_t>(o_.stateEvery) == 0) writeState(f);
}

void Driver::finish() {
    // Skips the dump that afterFrame has just written: with an interval of 10, a run ending at
    // frame 24 is written here and one ending at 29 is not. A run without frames still gets one
    // line, for frame 0.
    if (state_ && ranAny_ &&
        !(o_.stateEvery > 0 && (lastFrame_ + 1) % static_cast<uint64_t>(o_.stateEvery) == 0))
        writeState(lastFrame_);
    else if (state_ && !ranAny_)
        writeState(0);
}

}  // namespace app
