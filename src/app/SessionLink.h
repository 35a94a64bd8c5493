// The run of this process as a replay link, at any frame: what an upload of
// the session sends. Everything recorded since launch goes in: the run's
// settings, the saved records it started from and every touch so far (bot
// runs included, with or without --record).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ReplayLink.h"
#include "host/Host.h"

namespace app {

// The link of the current run so far; "" while the run is itself a replay of
// another one (--script, --play-link, a page's fragment) or before a launch.
// Calling it does not change the game.
std::string sessionLink();
// The same without the page: the fragment from its '#'.
std::string sessionFragment();

// ---- kept by the launch ---------------------------------------------------------
// A new session: its settings (records included) and whether it replays another run.
// With assetRoot, the settings' assets hash is that folder's, taken when the
// settings are first read (a link, a recording's header), not at the launch.
void beginSession(const RunSettings& settings, bool replaying, const std::string& assetRoot = "");
// The screen the game took, once it took it.
void setSessionScreen(int w, int h);
// A frame's touches (pixels; sx, sy: pixels per logical unit).
void recordSessionTouches(uint64_t frame, const std::vector<host::Touch>& touches, float sx, float sy);
void endSession();
// The session's settings, assets hash included (empty before a launch).
const RunSettings& sessionSettings();

// ---- what a description is made of -------------------------------------------------
// The saved records of a store, one "key=value" line per key it holds, in
// the order of records::recordKeys(); and back into a store.
std::string recordsText(const host::KeyValueStore& store);
void loadRecordsText(host::KeyValueStore& store, const std::string& text);
// Hash (hex) of the asset files the game reads; "" for a folder without them.
std::string assetHash(const std::string& root);
// Hash of a player's maps folder; "" when there is none or it holds no map.
std::string mapsHash(const std::string& folder);
// What a folder of assets lacks of what the game needs ("" when nothing).
std::string missingAssets(const std::string& root);

}  // namespace app
