// Services a backend leaves out are silent stand-ins, so callers never check for them.
#include <gtest/gtest.h>

#include "host/Host.h"
#include "host/MemoryStore.h"

namespace {

TEST(StandIns, FillWhatABackendLeftOutAndStaySilent) {
    host::MemoryStore store;
    host::Host h;
    h.store = &store;
    host::install(&h);
    host::Host& c = host::current();
    EXPECT_EQ(&c, &h);
    EXPECT_EQ(c.store, &store);  // what was handed over stays

    // Every other service is there and does nothing a player would notice.
    EXPECT_EQ(c.clock->deltaTime(), 1.0 / 30.0);
    EXPECT_TRUE(c.touches->touches().empty());
    EXPECT_EQ(c.screen->width(), 360);
    EXPECT_EQ(c.screen->height(), 640);
    EXPECT_FALSE(c.assets->loadImage("all_texture"));
    EXPECT_FALSE(c.assets->loadText("story_text"));
    EXPECT_TRUE(c.sound->cues().empty());
    auto player = c.sound->createPlayer(0);
    EXPECT_NE(player->status(player->start()), host::PlaybackStatus::Playing);
    EXPECT_FALSE(c.achievements->isSignedIn());
    EXPECT_EQ(c.system->language(), host::Language::English);
    EXPECT_EQ(c.system->realTimeSeconds(), 0);
    const float r = c.random->value01();
    EXPECT_TRUE(r >= 0 && r <= 1);

    // No video: set-up and loading fail, a show reports that it could not be shown.
    EXPECT_FALSE(c.ads->isSupported());
    std::string error;
    c.ads->load("Rewarded_Android", [&](bool ok, const std::string& e) { error = ok ? "ok" : e; });
    EXPECT_EQ(error, "no rewarded-video service");
    std::optional<host::AdResult> shown;
    c.ads->show("Rewarded_Android", [&](host::AdResult a) { shown = a; });
    EXPECT_EQ(shown, host::AdResult::Unknown);

    // A service taken back after install is a stand-in again at once.
    h.set(&host::Host::store, nullptr);
    ASSERT_NE(host::current().store, nullptr);
    EXPECT_EQ(host::current().store->getInt("missing", 7), 7);

    host::install(nullptr);
    EXPECT_FALSE(host::installed());
}

TEST(StandIns, WithoutAnyInstallEveryServiceIsAStandIn) {
    host::install(nullptr);
    host::Host& c = host::current();
    EXPECT_FALSE(host::installed());
    for (const void* service : {static_cast<const void*>(c.clock), static_cast<const void*>(c.touches),
                                static_cast<const void*>(c.screen), static_cast<const void*>(c.events),
                                static_cast<const void*>(c.frames), static_cast<const void*>(c.draw),
                                static_cast<const void*>(c.assets), static_cast<const void*>(c.store),
                                static_cast<const void*>(c.sound), static_cast<const void*>(c.ads),
                                static_cast<const void*>(c.achievements), static_cast<const void*>(c.random),
                                static_cast<const void*>(c.system)})
        EXPECT_NE(service, nullptr);
    c.system->log("dropped");  // no output, no crash
}

}  // namespace
