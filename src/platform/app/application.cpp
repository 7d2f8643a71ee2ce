#include "platform/app/application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/adsdk/ad_host.h"
#include "platform/adsdk/test_network_settings.h"
#include "platform/anim/animation_system.h"
#include "platform/app/app_options.h"
#include "platform/app/banner_space.h"
#include "platform/app/content_kinds.h"
#include "platform/app/content_location.h"
#include "platform/app/device.h"
#include "platform/app/input_script.h"
#include "platform/app/life_cycle.h"
#include "platform/app/run_stats.h"
#include "platform/app/script_player.h"
#include "platform/app/window_settings.h"
#include "platform/audio/audio_system.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"
#include "platform/render/display.h"
#include "platform/render/launch_screen.h"
#include "platform/render/render_system.h"
#include "platform/scene/build_list.h"
#include "platform/scene/content_check.h"
#include "platform/storage/user_folder.h"
#include "platform/ui/ui_system.h"

namespace cr {

namespace {

constexpr double kHeadlessFrameTime = 1.0 / 60.0;
constexpr double kLongestWindowFrame = 0.25;  // a stall never becomes one huge step
constexpr int kAssumedRefreshRate = 60;       // Hz, for a screen that does not say

// Where presenting waits for the screen's refresh (vsync) the swap paces the window; elsewhere
// frames are held to the screen's rate, so the loop neither spins a core nor runs ahead of what
// can be shown.
double shortestWindowFrame(const render::Display* display) {
    if (!display || display->vsync()) return 0.0;
    const int hz = display->refreshRate();
    return 1.0 / double(hz > 0 ? hz : kAssumedRefreshRate);
}

void say(const std::string& line) {
    std::fputs(("clearround: " + line + "\n").c_str(), stderr);
}

// Feeds the window's events to the controls and the user interface at the start of each frame,
// after the last frame's input edges were cleared.
class EventPump : public WorldSystem {
  public:
    EventPump(render::Display& display, UiSystem* ui) : display_(display), ui_(ui) {}
    void frameStarted(World& world) override {
        for (const render::InputEvent& event : display_.pollEvents())
            dispatch(world, event);
    }
    void dispatch(World& world, const render::InputEvent& event) {
        if (std::holds_alternative<render::QuitEvent>(event)) {
            world.requestQuit();
            return;
        }
        if (const auto* change = std::get_if<render::LifeCycleEvent>(&event)) {
            if (LifeCycle* lifeCycle = world.system<LifeCycle>()) lifeCycle->handle(change->change);
            return;
        }
        if (const auto* key = std::get_if<render::KeyEvent>(&event)) {
            if (key->down && !key->repeat && key->key == "f11") {
                toggleFullscreen(world.prefs(), display_);
                return;
            }
            if (key->down && !key->repeat) world.controls().keyDown(key->key);
            if (!key->down) world.controls().keyUp(key->key);
        }
        if (ui_) ui_->handleEvent(event);
    }

  private:
    render::Display& display_;
    UiSystem* ui_;
};

bool releasesHeldInput(const render::InputEvent& event) {
    if (const auto* key = std::get_if<render::KeyEvent>(&event)) return !key->down;
    if (const auto* pad = std::get_if<render::GamepadButtonEvent>(&event)) return !pad->down;
    return std::holds_alternative<render::GamepadConnectionEvent>(event);
}

bool loadAdSettings(const AppOptions& options, const std::filesystem::path& content,
                    adsdk::TestNetworkSettings& out, std::string& error) {
    if (!options.ads.empty()) {
        const auto parsed = adsdk::parseTestNetworkSettings(options.ads);
        if (!parsed.settings) {
            error = "--ads: " + parsed.error;
            return false;
        }
        out = *parsed.settings;
        return true;
    }
    // Without --ads, the content's defaults (a missing file keeps the network's own defaults).
    const auto file = content / "settings" / (std::string(adsdk::kAdNetworkSettingsName) + ".json");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return true;
    return loadTestNetworkSettingsFile(file, out, error);
}

// The UI's font. Its full atlas (FreeType, no GL) is baked on a thread of its own after the
// launch screen is shown, while the renderer is built; the launch screen's captions come from a
// bake of only their glyphs, a fraction of the work, made before it. Running beside the opening
// of the display, a second busy thread slows that opening down by about as much as it saves on
// two cores, so as little as possible runs then. FreeType serves one thread at a time: each bake
// is joined before the next begins and before the main thread uses a font.
constexpr const char* kUiFont = "DejaVuSans";

// Runs `work` on a thread of its own; with no thread to be had, when its result is asked for.
template <typename Work>
auto aside(Work work) {
    try {
        return std::async(std::launch::async, std::move(work));
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

// With --mark-presents, one line on stdout as soon as a frame is shown, so that a parent timing
// the start reads the moment it happened (the empty window program of the start benchmark
// prints the same first line).
void markPresent(const AppOptions& options, const char* what) {
    if (!options.markPresents) return;
    std::fputs(what, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The launch screen, read and laid out for the screen size asked for on a thread of its own while
// the display opens (it needs no GL), its lines for the log kept until it is joined.
struct PreparedLaunch {
    RenderAssets::BakedFont captionFont;  // only the glyphs of the captions
    render::LaunchScreen screen;
    render::LaunchFrame frame;
    std::vector<std::string> log;

    // Lays the launch screen out for a screen of `size` pixels, with the captions' font if it
    // baked.
    void layOut(glm::ivec2 size) {
        frame = render::prepareLaunchFrame(screen, size,
                                           captionFont.font ? &*captionFont.font : nullptr);
    }
};

std::future<PreparedLaunch> prepareLaunchAside(const std::filesystem::path& content,
                                               glm::ivec2 size) {
    return aside([content, size] {
        PreparedLaunch prepared;
        prepared.screen = render::loadLaunchScreen(
            content, [&prepared](const std::string& line) { prepared.log.push_back(line); });
        std::string captions;
        for (const render::LaunchText& text : prepared.screen.texts)
            captions += text.text;
        // The UI font's own problems are reported once, by its full bake.
        if (!captions.empty())
            prepared.captionFont = RenderAssets::bakeFont(content, kUiFont, {captions});
        prepared.layOut(size);
        return prepared;
    });
}

// Shown as soon as the display is open: everything else the start builds comes after it. It is
// presented before the first game frame, so it counts as none.
void presentLaunchScreen(World& world, render::Display& display, const AppOptions& options,
                         PreparedLaunch& prepared) {
    for (const std::string& line : prepared.log)
        world.log(line);
    // A screen other than the one asked for (high-DPI, fullscreen) has the plate laid out again.
    const glm::ivec2 drawable = display.drawableSize();
    if (prepared.frame.screen != drawable) prepared.layOut(drawable);
    render::drawLaunchFrame(prepared.frame);
    display.present();
    markPresent(options, "first present");
    world.trace().write("launch_screen", {{"plate", prepared.screen.plate.has_value()}});
}

// Builds with leak checks take everything down at the end, so their reports stay complete.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTeardownAtExit = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kTeardownAtExit = true;
#else
constexpr bool kTeardownAtExit = false;
#endif
#else
constexpr bool kTeardownAtExit = false;
#endif

// The run itself. `display` is the caller's so that it outlives the world, which goes when this
// returns, and so the caller decides how the GL driver ends.
int runWorld(const std::vector<std::string>& args, const GameHooks& hooks,
             std::unique_ptr<render::Display>& display) {
    AppOptions options;
    std::string error;
    if (!parseAppOptions(args, options, error)) {
        say(error);
        return 2;
    }
    if (options.help) {
        std::fputs((appUsage() + hooks.usage).c_str(), stdout);
        return 0;
    }

    const std::filesystem::path content =
        findContentFolder(options.contentDir, runningExecutableFolder(), error);
    if (content.empty()) {
        say(error);
        return 2;
    }
    setContentFolder(content);
    registerContentKinds(content);

    if (options.checkContent) {
        std::vector<std::string> problems;
        const bool ok = checkContent(content, problems, assetsTheEngineUses());
        for (const auto& p : problems)
            std::fputs((p + "\n").c_str(), stdout);
        std::fputs(ok ? "content check: no problems\n" : "content check: problems found\n", stdout);
        return ok ? 0 : 1;
    }

    adsdk::TestNetworkSettings adSettings;
    if (!loadAdSettings(options, content, adSettings, error)) {
        say(error);
        return 2;
    }
    InputScript script;
    if (!options.scriptFile.empty() && !loadInputScript(options.scriptFile, script, error)) {
        say(error);
        return 2;
    }

    World world;
    if (options.seed) world.random().seed(*options.seed);
    if (!options.traceFile.empty() && !world.trace().open(options.traceFile, error)) {
        say(error);
        return 2;
    }
    world.trace().write("content", {{"folder", std::filesystem::absolute(content).string()}});
    const std::filesystem::path userFolder =
        options.dataDir.empty() ? defaultUserFolder() : std::filesystem::path(options.dataDir);
    world.prefs().open(userFolder, [&world](const std::string& line) { world.log(line); });

    if (!loadBuildList(content / "scenes" / "build_list.json", world.sceneList(), error)) {
        say(error);
        return 1;
    }

    // The display: a window, an offscreen surface (--headless), or none at all (--no-render).
    std::future<RenderAssets::BakedFont> uiFont;
    if (!options.noRender) {
        std::future<PreparedLaunch> launch =
            prepareLaunchAside(renderContentDir(), {options.width, options.height});
        display = openAppDisplay(options.headless, options.width, options.height,
                                 options.renderScale, error);
        // A fullscreen window is made so first, so that the launch screen fills the screen.
        if (display && !options.headless) restoreFullscreen(world.prefs(), *display);
        {
            // Joined here, before anything that may end the process.
            PreparedLaunch prepared = launch.get();
            if (!display) {
                say(error);
                return 1;
            }
            presentLaunchScreen(world, *display, options, prepared);
        }  // the captions' font is gone before the next bake begins
        uiFont = aside(
            [content = renderContentDir()] { return RenderAssets::bakeFont(content, kUiFont); });
    }

    auto& device = world.addSystem(std::make_unique<DeviceServices>());
    device.userFolder = userFolder.string();
    device.headless = options.headless;
    if (display && !options.headless) {
        render::Display* d = display.get();
        device.openUrl = [d](const std::string& url) { d->openUrl(url); };
    }

    // Systems, in the order the frame calls them.
    RenderSettings renderSettings;
    renderSettings.renderScale = options.renderScale;
    // Headless frames stay reproducible.
    renderSettings.adaptiveScale = !options.headless && !options.fixedRenderScale;
    RenderSystem* renderSystem = nullptr;
    if (display) {
        renderSystem = tryInstallRenderer(world, *display, renderSettings, error);
        // The font's bake is joined first, whether the renderer started or not, so no thread is
        // left in FreeType when the run ends here.
        RenderAssets::BakedFont font = uiFont.get();
        if (!renderSystem) {
            say("the renderer could not start: " + error);
            return 1;
        }
        renderSystem->adoptFont(std::move(font));
    }
    UiSystem& ui = installUi(world, renderSystem);
    ui.setSafeArea(options.safeArea);
    EventPump* pump =
        display ? &world.addSystem(std::make_unique<EventPump>(*display, &ui)) : nullptr;
    if (!script.commands.empty()) {
        auto& player = world.addSystem(std::make_unique<ScriptPlayer>(script));
        player.click = [&ui](World&, const std::string& object, std::string& whyNot) {
            return ui.click(object, whyNot);
        };
    }
    installPhysics(world);
    installAnimation(world);
    installAudio(world, !options.headless);
    AdHostOptions adOptions;
    adOptions.headless = options.headless;
    if (options.seed) adOptions.seed = *options.seed;
    AdHost& ads = installAds(world, adSettings, adOptions);
    ads.setSafeArea(options.safeArea);
    keepBannerClear(ui, ads);
    installLifeCycle(world);
    ads.setBannerPainter([](World& w, AdHost& host) {
        if (auto* rs = w.system<RenderSystem>())
            host.drawBanner(rs->renderer(), rs->drawableSize());
    });
    if (renderSystem) ads.setFont(renderSystem->font(kUiFont));
    ScriptPlayer* scriptPlayer = world.system<ScriptPlayer>();
    RunStats* stats =
        options.stats ? &world.addSystem(std::make_unique<RunStats>(renderSystem)) : nullptr;

    std::string first = !options.scene.empty()      ? options.scene
                        : world.sceneList().empty() ? std::string()
                                                    : world.sceneList().scenes().front().name;
    if (hooks.start && !hooks.start(world, ui, first, error)) {
        say(error);
        return 2;
    }
    if (first.empty() || !world.loadNow(first)) {
        say("the first scene \"" + first + "\" could not be loaded (see the log above)");
        return 1;
    }

    // The frame loop.
    using Clock = std::chrono::steady_clock;
    const double shortestFrame = shortestWindowFrame(display.get());
    auto last = Clock::now();
    double elapsed = 0.0;
    std::int64_t frames = 0;
    while (!world.quitRequested()) {
        if (options.frames && frames >= *options.frames) break;
        if (options.seconds && elapsed >= *options.seconds - 1e-9) break;

        double dt = kHeadlessFrameTime;
        if (options.frameTime) {
            dt = *options.frameTime;
        } else if (!options.headless) {
            auto now = Clock::now();
            const double since = std::chrono::duration<double>(now - last).count();
            if (since < shortestFrame) {
                std::this_thread::sleep_for(std::chrono::duration<double>(shortestFrame - since));
                now = Clock::now();
            }
            dt = std::min(std::chrono::duration<double>(now - last).count(), kLongestWindowFrame);
            last = now;
        }
        elapsed += dt;

        // A full-screen ad covers the game, as on a phone: no game frames, no game time.
        if (ads.fullscreenOpen()) {
            if (display) {
                for (const auto& event : display->pollEvents()) {
                    if (std::holds_alternative<render::QuitEvent>(event)) world.requestQuit();
                    if (const auto* change = std::get_if<render::LifeCycleEvent>(&event))
                        world.system<LifeCycle>()->handle(change->change);
                    ads.handleEvent(event);
                    // A key or pad button let go while the ad covers the game must not stay held
                    // once the game comes back.
                    if (pump && releasesHeldInput(event)) pump->dispatch(world, event);
                }
            }
            ads.suspendedFrame(dt);
            if (renderSystem)
                renderSystem->drawSuspended(
                    [&ads](render::Renderer& r, glm::ivec2 size) { ads.drawFullscreen(r, size); });
            continue;
        }
        world.runFrame(dt);
        if (++frames == 1 && display) markPresent(options, "first game frame");
        if (scriptPlayer && scriptPlayer->failed()) break;
        if (!world.trace().writeError().empty()) break;
    }
    if (stats) stats->runEnded(world);
    if (scriptPlayer) scriptPlayer->reportUnusedInputs(world);
    world.trace().write("quit");
    if (stats) say(stats->summaryLine());
    if (!world.trace().writeError().empty()) {
        say(world.trace().writeError());
        return 1;
    }
    if (scriptPlayer && scriptPlayer->failed()) {
        say(scriptPlayer->failure());
        return 1;
    }
    return hooks.exitStatus ? hooks.exitStatus() : 0;
}

}  // namespace

int runApplication(const std::vector<std::string>& args, const GameHooks& hooks) {
    // The display outlives the world, so the renderer's GL resources go before its context.
    std::unique_ptr<render::Display> display;
    const int status = runWorld(args, hooks, display);
    if (hooks.endProcessAtExit && !kTeardownAtExit) {
        // The world is gone (its files written and closed); what is left is the GL driver's
        // teardown: joining its threads and unloading its modules, which ending the process
        // does anyway. The last frame is finished first, so it was really drawn.
        if (display) display->finishDrawing();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

}  // namespace cr
