/*
 * Turns cue ids into sound on the host's players: an id is looked up in the cue list copied at
 * start-up, and its category is the index of the player that sounds it. Until start-up has made
 * the players, requests to play or stop return without effect. The per-frame step performs
 * start-up, lets ducked music recover and forgets finished effects. Music loudness is the game's
 * volume times the duck gain, so a change to either sends the product again.
 */
#include "media/OpenPlayer.h"

#include "foundation/NSLog.h"

Ref<OpenPlayer> OpenPlayer::create() {
    auto p = makeRef<OpenPlayer>();
    p->init();
    OpenPlayer* raw = p.get();
    // The step holds no reference: the component lives until the end and
    // unregisters itself when destroyed.
    p->frameId_ = host::current().frames->add([raw] {
        if (!raw->started_) raw->startUp();
        raw->update();
    });
    return p;
}

OpenPlayer::~OpenPlayer() {
    // Unregisters before anything is torn down, since the frame callback holds a bare pointer to
    // this object.
    if (frameId_) host::current().frames->remove(frameId_);
    players_.clear();
}

void OpenPlayer::startNow() {
    if (!started_) startUp();
}

void OpenPlayer::startUp() {
    // Set before the work, so an onReady callback that calls startNow does not run start-up twice.
    started_ = true;
    host::SoundSystem* sound = host::current().sound;
    if (!sound->loadCueSheet("CueSheet_0")) NS::NSLog("sound: the cue sheet \"CueSheet_0\" did not load");
    // Player i serves category i, which lets a category index players_ directly.
    for (int i = 0; i < kPlayers; ++i) players_.push_back(sound->createPlayer(i));
    cueInfoList_.clear();
    for (const auto& c : sound->cues()) cueInfoList_.push_back({c.id, c.name, {c.category}});
    if (onReady_) onReady_();
}

const OpenPlayer::CueRecord* OpenPlayer::cueById(int id) const {
    for (const auto& c : cueInfoList_)
        if (c.id == id) return &c;
    return nullptr;
}

int OpenPlayer::getIdOfCue(const std::string& cue) const {
    for (const auto& c : cueInfoList_)
        if (c.name == cue) return c.id;
    return -1;
}

// Unknown ids, cues without a category and categories outside 0 to 6 give 0, so after start-up the
// result is a valid index into players_: category 9 plays on player 0.
int OpenPlayer::getCategoryOfCue(int id) const {
    const CueRecord* c = cueById(id);
    if (!c || c->categories.empty()) return 0;
    int cat = c->categories.front();
    return cat >= 0 && cat < kPlayers ? cat : 0;
}

namespace {
// Both arms of the cue choice are lvalues, so starting a sound copies no name.
const std::string kNoCue;
}  // namespace

void OpenPlayer::play(int id, float pitch, bool, float pan) {
    if (players_.empty()) return;
    const CueRecord* c = cueById(id);
    host::SoundPlayer& p = *players_[static_cast<size_t>(getCategoryOfCue(id))];
    p.setCue(c ? c->name : kNoCue);
    p.setPitch(pitch * 100);
    p.setPan(pan);
    uint64_t pb = p.start();
    playbacks_.push_back({id, pb});
    // Hits (1), bolts (2) and the heroine (6) duck the music; menus and the
    // charge hums do not.
    const int category = getCategoryOfCue(id);
    if (category == 1 || category == 2 || category == 6) {
        duck_ = kDuckGain;
        duckHold_ = kDuckHoldFrames;
        applyBGMVolume();
    }
}

// Ends the oldest recorded playback of the id if it is still playing; otherwise the whole player
// of the cue's category is stopped, other cues on it included.
void OpenPlayer::stop(int id) {
    if (players_.empty()) return;
    for (auto it = playbacks_.begin(); it != playbacks_.end(); ++it) {
        if (it->id != id) continue;
        host::SoundPlayer& p = *players_[static_cast<size_t>(getCategoryOfCue(id))];
        if (p.status(it->playback) == host::PlaybackStatus::Playing) {
            p.stopPlayback(it->playback);
            playbacks_.erase(it);
            return;
        }
        break;
    }
    players_[static_cast<size_t>(getCategoryOfCue(id))]->stop();
}

void OpenPlayer::playBGM(int id) {
    if (players_.empty()) return;
    const CueRecord* c = cueById(id);
    host::SoundPlayer& p = *players_[kCategoryBGM];
    p.stop();  // the music replaces whatever that player was playing
    p.setCue(c ? c->name : kNoCue);
    p.setPitch(0);
    // New music starts at full game volume but keeps a duck in progress: just after a hit it
    // begins at 1 * 0.5.
    bgmVolume_ = 1;
    p.setVolume(bgmVolume_ * duck_);
    playbackBGM_ = p.start();
    hasBGM_ = true;
}

bool OpenPlayer::bgmPlaying() const {
    return hasBGM_ && !players_.empty() &&
           players_[kCategoryBGM]->status(playbackBGM_) == host::PlaybackStatus::Playing;
}

void OpenPlayer::stopBGM() {
    if (bgmPlaying()) players_[kCategoryBGM]->stopPlayback(playbackBGM_);
}

void OpenPlayer::setPitchBGM(float pitch) {
    if (!bgmPlaying()) return;
    players_[kCategoryBGM]->setPitch(pitch * 100);
    players_[kCategoryBGM]->updateAll();
}

void OpenPlayer::setVolumeBGM(float volume) {
    if (!bgmPlaying()) return;
    bgmVolume_ = volume;
    players_[kCategoryBGM]->setVolume(bgmVolume_ * duck_);
    players_[kCategoryBGM]->updateAll();
}

void OpenPlayer::applyBGMVolume() {
    if (!bgmPlaying()) return;
    players_[kCategoryBGM]->setVolume(bgmVolume_ * duck_);
    players_[kCategoryBGM]->updateAll();
}

void OpenPlayer::update() {
    if (players_.empty()) return;
    if (duckHold_ > 0) {
        --duckHold_;
    } else if (duck_ < 1) {
        // One effect holds the gain at 0.5 for three updates; the fourth raises it by 0.5 / 9 to
        // about 0.556, and around the twelfth it is back at 1. Another ducking effect on the way
        // starts again from 0.5.
        duck_ = std::min(1.0f, duck_ + (1 - kDuckGain) / float(kDuckReleaseFrames));
        applyBGMVolume();
    }
    std::erase_if(playbacks_, [this](const Playback& pb) {
        auto s = players_[static_cast<size_t>(getCategoryOfCue(pb.id))]->status(pb.playback);
        return s == host::PlaybackStatus::Removed || s == host::PlaybackStatus::PlayEnd;
    });
}
