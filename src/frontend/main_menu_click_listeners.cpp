/*
 * Prepares the main menu and answers its buttons. onBegin sets the clock and the screen's sleep
 * timeout, draws a background and starts the routine that shows the interstitial after its delay,
 * without holding up the menu. The buttons work independently of that routine: two open external
 * links, and play shows the loading object and requests the scene named in LoadLevelName.
 */
#include "frontend/main_menu_click_listeners.h"

#include "ads/quorvel_monetization.h"
#include "platform/app/device.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"

namespace game {

namespace {
const cr::ComponentDeclaration<MainMenuClickListeners> kDeclaration(
    "MainMenuClickListeners", [](auto& d) {
        d.field("Loading", &MainMenuClickListeners::Loading);
        d.field("LoadLevelName", &MainMenuClickListeners::LoadLevelName);
        d.field("Sprites", &MainMenuClickListeners::Sprites);
        d.field("BackgroundImage", &MainMenuClickListeners::BackgroundImage);
        d.operation("RateUsPressed", &MainMenuClickListeners::RateUsPressed);
        d.operation("MoreAppsPressed", &MainMenuClickListeners::MoreAppsPressed);
        d.operation("PlayPressed", &MainMenuClickListeners::PlayPressed);
        d.expect("Sprites holds at least one picture",
                 [](const MainMenuClickListeners& m) { return !m.Sprites.empty(); });
        d.expect("Loading, BackgroundImage and LoadLevelName are set",
                 [](const MainMenuClickListeners& m) {
                     return m.Loading && m.BackgroundImage && !m.LoadLevelName.empty();
                 });
    });
}  // namespace

void MainMenuClickListeners::onBegin() {
    world().clock().setTimeScale(1.0);
    cr::setScreenSleepTimeout(world(), -1);
    if (!Sprites.empty()) {
        // The draw must exclude its upper bound, since r indexes Sprites directly: 4 pictures give
        // 0 to 3. An empty list skips the draw and leaves the background as the scene has it.
        const int r = world().random().range(0, static_cast<int>(Sprites.size()));
        if (cr::Picture* background = BackgroundImage.get()) {
            background->overrideSprite = Sprites[static_cast<std::size_t>(r)];
        }
    }
    startRoutine(ShowAdEnumerator());
}

cr::Routine MainMenuClickListeners::ShowAdEnumerator() {
    co_await cr::waitSeconds(1.0);
    // The instance is fetched after the wait, so it is the one present when the interstitial is
    // due; with none, the routine just ends.
    if (QuorvelMonetization* ads = QuorvelMonetization::Instance()) ads->ShowInterstitial();
}

void MainMenuClickListeners::RateUsPressed() {
    cr::openExternalLink(world(), kRateUsLink);
}
void MainMenuClickListeners::MoreAppsPressed() {
    cr::openExternalLink(world(), kMoreAppsLink);
}

void MainMenuClickListeners::PlayPressed() {
    if (cr::Entity* loading = Loading.get()) loading->setActive(true);
    world().requestLoad(LoadLevelName);
}

}  // namespace game
