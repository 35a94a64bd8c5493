#include "host/headless/RecordingSound.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "host/common/FileAssets.h"

namespace host {

struct RecordingSound::State {
    std::vector<CueInfo> cues;
    std::vector<Event> events;
    std::map<uint64_t, Playback> playbacks;
    // Per cue, the playbacks started and perhaps still playing, oldest first,
    // so a start with an instance limit looks at its own cue's playbacks only
    // (entries that stopped are dropped when next looked at).
    std::unordered_map<std::string, std::vector<uint64_t>> byCue;
    // Records let go of by forgetEnded, kept for the next starts so that a long
    // run does not allocate for every sound.
    std::vector<std::map<uint64_t, Playback>::node_type> spare;
    // The playbacks started playing, ascending; those that stopped since are
    // dropped when the list is next walked. The per-frame walks (volume
    // changes, the end of one-shots) see the live playbacks only, not the
    // records kept until the next forgetEnded.
    std::vector<uint64_t> live;
    // Every cue name an event has named, so that recording a call copies no
    // string (the events hold views of these).
    std::unordered_set<std::string> names;
    uint64_t nextId = 0;

    // Calls f on every playing playback and drops from live those that are
    // not playing (after f).
    template <class F>
    void eachLive(F f) {
        size_t kept = 0;
        for (uint64_t id : live) {
            auto it = playbacks.find(id);
            if (it == playbacks.end() || it->second.status != PlaybackStatus::Playing) continue;
            f(it->second);
            if (it->second.status == PlaybackStatus::Playing) live[kept++] = id;
        }
        live.resize(kept);
    }

    bool sounding(uint64_t id) const {
        auto it = playbacks.find(id);
        return it != playbacks.end() && it->second.status == PlaybackStatus::Playing;
    }

    // Linear search where the first cue of that name wins if there are duplicates. The pointer
    // goes into the cues vector, so it must not be kept across setCues or loadCueSheet.
    const CueInfo* cue(const std::string& name) const {
        for (const auto& c : cues)
            if (c.name == name) return &c;
        return nullptr;
    }
};

namespace {

class RecordingPlayer : public SoundPlayer {
public:
    RecordingPlayer(std::shared_ptr<RecordingSound::State> s, int category)
        : s_(std::move(s)), category_(category) {}

    void setCue(const std::string& cueName) override {
        cue_ = cueName;
        record(RecordingSound::Call::SetCue);
    }
    void setPitch(float cents) override {
        pitch_ = cents;
        record(RecordingSound::Call::SetPitch);
    }
    void setVolume(float volume) override {
        volume_ = volume;
        record(RecordingSound::Call::SetVolume);
    }
    void setPan(float pan) override {
        pan_ = pan;
        record(RecordingSound::Call::SetPan);
    }
    uint64_t start() override {
        const uint64_t id = ++s_->nextId;
        const CueInfo* info = s_->cue(cue_);
        auto& mine = s_->byCue[cue_];
        if (info && info->limit > 0) {
            // The oldest playbacks of the cue give way, as on a real mixer.
            std::erase_if(mine, [this](uint64_t id) { return !s_->sounding(id); });
            while (mine.size() >= static_cast<size_t>(info->limit)) {
                s_->playbacks[mine.front()].status = PlaybackStatus::Removed;
                mine.erase(mine.begin());
            }
        }
        std::map<uint64_t, RecordingSound::Playback>::iterator it;
        if (!s_->spare.empty()) {
            auto node = std::move(s_->spare.back());
            s_->spare.pop_back();
            node.key() = id;
            it = s_->playbacks.insert(std::move(node)).position;
        } else {
            it = s_->playbacks.try_emplace(id).first;
        }
        RecordingSound::Playback& p = it->second;
        p.id = id;
        p.player = category_;
        p.cue = cue_;
        p.pitch = pitch_;
        p.volume = volume_;
        p.pan = pan_;
        p.loop = info && info->loop;
        p.gain = info ? info->volume * info->categoryGain : 1.0f;
        bool known = !cue_.empty() && (info || s_->cues.empty());
        p.status = known ? PlaybackStatus::Playing : PlaybackStatus::Removed;
        if (known) s_->live.push_back(id);
        if (known && info && info->limit > 0) mine.push_back(id);
        record(RecordingSound::Call::Start, id, p.loop);
        return id;
    }
    void stop() override {
        s_->eachLive([this](RecordingSound::Playback& p) {
            if (p.player == category_) p.status = PlaybackStatus::Removed;
        });
        record(RecordingSound::Call::Stop);
    }
    void stopPlayback(uint64_t playbackId) override {
        auto it = s_->playbacks.find(playbackId);
        // A playback handle is the system's, whichever player asks.
        if (it != s_->playbacks.end() && it->second.status == PlaybackStatus::Playing)
            it->second.status = PlaybackStatus::Removed;
        record(RecordingSound::Call::StopPlayback, playbackId);
    }
    PlaybackStatus status(uint64_t playbackId) const override {
        auto it = s_->playbacks.find(playbackId);
        return it == s_->playbacks.end() ? PlaybackStatus::Removed : it->second.status;
    }
    void updateAll() override {
        s_->eachLive([this](RecordingSound::Playback& p) {
            if (p.player == category_) {
                p.pitch = pitch_;
                p.volume = volume_;
            }
        });
        record(RecordingSound::Call::UpdateAll);
    }

private:
    void record(RecordingSound::Call call, uint64_t playback = 0, bool loop = false) {
        if (!cueName_ || *cueName_ != cue_) cueName_ = &*s_->names.insert(cue_).first;
        s_->events.push_back({call, category_, *cueName_, pitch_, volume_, loop, playback, pan_});
    }
    std::shared_ptr<RecordingSound::State> s_;
    int category_;
    std::string cue_;
    const std::string* cueName_ = nullptr;  // cue_ among the system's names
    float pitch_ = 0, volume_ = 1, pan_ = 0;
};

}  // namespace

RecordingSound::RecordingSound(std::string assetRoot, System* log)
    : state_(std::make_shared<State>()), root_(std::move(assetRoot)), log_(log) {}

RecordingSound::~RecordingSound() = default;

bool RecordingSound::loadCueSheet(const std::string& name) {
    // Noted before any check, so loadedSheets() lists sheets that were asked for, including those
    // that failed.
    sheets_.push_back(name);
    // Without a folder nothing is read: the load succeeds if setCues has already supplied cues.
    if (root_.empty()) return !state_->cues.empty();
    FileAssets files(root_);
    // The name is checked before the file is touched; one that fails the check is reported as a
    // missing sheet.
    auto text = FileAssets::safeRelative(name) ? files.readFile(name + ".cues") : std::nullopt;
    if (!text) {
        if (log_) log_->log("sound: cue sheet \"" + name + "\" missing");
        return false;
    }
    std::vector<CueSheetEntry> entries;
    std::string error;
    if (!parseCueSheet(*text, entries, error)) {
        if (log_) log_->log("sound: cue sheet \"" + name + "\": " + error);
        return false;
    }
    // Reached only after a successful parse, so a broken sheet leaves the previous cues in place.
    // A good one replaces them and is not merged with them.
    state_->cues.clear();
    for (auto& e : entries) state_->cues.push_back(e.info);
    return true;
}

std::vector<CueInfo> RecordingSound::cues() const { return state_->cues; }

std::unique_ptr<SoundPlayer> RecordingSound::createPlayer(int category) {
    return std::make_unique<RecordingPlayer>(state_, category);
}

void RecordingSound::setCues(std::vector<CueInfo> cues) { state_->cues = std::move(cues); }

const std::vector<RecordingSound::Event>& RecordingSound::events() const { return state_->events; }

// Playbacks and the id counter are untouched, so ids go on rising after a clear.
void RecordingSound::clearEvents() { state_->events.clear(); }

// Includes the starts that were refused; look the playback up by its id to tell them apart.
std::vector<RecordingSound::Event> RecordingSound::starts() const {
    std::vector<Event> out;
    std::copy_if(state_->events.begin(), state_->events.end(), std::back_inserter(out),
                 [](const Event& e) { return e.call == Call::Start; });
    return out;
}

// The pointer stays valid while other playbacks are added, because map nodes do not move, but dies
// when forgetEnded() erases the entry.
const RecordingSound::Playback* RecordingSound::playback(uint64_t id) const {
    auto it = state_->playbacks.find(id);
    return it == state_->playbacks.end() ? nullptr : &it->second;
}

std::vector<uint64_t> RecordingSound::playing() const {
    std::vector<uint64_t> out;
    for (const auto& [id, p] : state_->playbacks)
        if (p.status == PlaybackStatus::Playing) out.push_back(id);
    return out;
}

bool RecordingSound::finish(uint64_t id) {
    auto it = state_->playbacks.find(id);
    if (it == state_->playbacks.end() || it->second.status != PlaybackStatus::Playing) return false;
    it->second.status = PlaybackStatus::PlayEnd;
    return true;
}

void RecordingSound::finishOneShots() {
    state_->eachLive([](Playback& p) {
        if (!p.loop) p.status = PlaybackStatus::PlayEnd;
    });
}

void RecordingSound::forgetEnded() {
    auto& all = state_->playbacks;
    for (auto it = all.begin(); it != all.end();) {
        auto next = std::next(it);
        if (it->second.status != PlaybackStatus::Playing) {
            if (state_->spare.size() < 4096)
                state_->spare.push_back(all.extract(it));
            else
                all.erase(it);
        }
        it = next;
    }
}

}  // namespace host
