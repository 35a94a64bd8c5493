// What the field's source files share: the drawing depths of its layers and
// the short sound and video helpers. Only the field's own files include this.
#pragma once

#include "game/FieldScene.h"
#include "game/JV.h"
#include "media/Ads.h"
#include "media/OpenPlayer.h"

namespace fieldparts {

constexpr int kZMap = -100;
constexpr int kZSheet = 0;
constexpr int kZWeapon = 10;
constexpr int kZBabble = 1900;
constexpr int kZTop = 1910;  // hearts, the pause button and the big text
constexpr int kZPad = 2000;
constexpr int kZOverlay = 3100;
constexpr int kScoreTextTag = 1001;

inline void play(int id, float pitch = 0) { JV::sound().play(id, pitch); }
// An effect sounding a little to the side its cause is on.
inline void playAt(int id, float x, float pitch = 0) { JV::sound().play(id, pitch, false, JV::panFor(x)); }
inline void stopSound(int id) { JV::sound().stop(id); }
inline void playBGM(int id) { JV::sound().playBGM(id); }
inline void setPitchBGM(float pitch) { JV::sound().setPitchBGM(pitch); }
inline void setVolumeBGM(float volume) { JV::sound().setVolumeBGM(volume); }

inline bool videoReady() { return JV::ads && JV::ads->isReady; }

inline int zForY(float y) { return int(JV::screenSize.height - y); }

}  // namespace fieldparts
