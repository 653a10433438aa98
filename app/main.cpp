// ludo: the desktop game. With a display it opens the game's window; without one it says so and
// plays a computer-only Ludo match in the terminal; --screenshot renders one scene to a PNG file.

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "app/DesktopApp.h"
#include "app/HeadlessMatch.h"
#include "app/LaunchOptions.h"
#include "app/RendererProbe.h"
#include "app/ScreenshotMode.h"
#include "match/MatchColors.h"
#include "net/ServerAddress.h"

namespace {

bool hasDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The largest window or screenshot side accepted, in points or pixels.
constexpr int kMaxSide = 8192;
// The longest wait before or after the taps of a screenshot, in seconds of game time.
constexpr double kMaxWait = 3 * 3600;

// Refuses what is not a finite number ("nan", "inf", "1e999") before a range check sees it, since a
// NaN passes every comparison.
const CLI::Validator Finite(
    [](std::string& text) {
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return "not a finite number: " + text;
      return std::string();
    },
    "FINITE");

// Parses a whole number from 1 to kMaxSide written in digits alone.
bool parseSide(std::string_view text, int& side) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
  return error == std::errc() && end == text.data() + text.size() && side >= 1 && side <= kMaxSide;
}

// Parses "WxH" into two numbers from 1 to kMaxSide.
bool parseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  return parseSide(std::string_view(text).substr(0, x), w) &&
         parseSide(std::string_view(text).substr(x + 1), h);
}

int playInTerminal(const app::LaunchOptions& options) {
  app::HeadlessMatch match(std::cout, options.seedOrRandom());
  return match.run();
}

}  // namespace

int main(int argc, char** argv) {
  app::LaunchOptions options;
  std::string window, size;
  uint64_t seed = 0;
  CLI::App cli{"Ludo & Snakes: Ludo and Snakes and Ladders for two to four players"};
  cli.add_option("--scene", options.scene, "First scene: Splash, Menu, GamePlay or GamePlaySnake")
      ->check(CLI::IsMember({"Splash", "Menu", "GamePlay", "GamePlaySnake"}));
  cli.add_option("--people", options.people, "Colours played by a person when a board starts directly")
      ->delimiter(',')
      ->check(CLI::IsMember({"Red", "Blue", "Yellow", "Green"}));
  cli.add_option("--trace", options.trace, "Write the dice state to FILE whenever it changes");
  cli.add_option("--data", options.dataFolder, "Folder for the saved seats (default: the app's own folder)");
  cli.add_option("--window", window, "Window size in screen points, as WxH");
  auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source (default: random)");
  cli.add_option("--screenshot", options.screenshot, "Render the scene to this PNG file and quit");
  cli.add_option("--after", options.after, "Seconds of game time to run before the screenshot")
      ->check(Finite)
      ->check(CLI::Range(0.0, kMaxWait));
  cli.add_option("--until", options.until, "After --after, run on until an object of this name or tag shows");
  cli.add_option("--tap", options.taps, "Tap these objects, in order, before the screenshot");
  cli.add_option("--then", options.afterTaps, "Seconds of game time to run after the taps (default 1)")
      ->check(Finite)
      ->check(CLI::Range(0.0, kMaxWait));
  cli.add_option("--size", size, "Screenshot size in pixels, as WxH (default 720x1280)");
  cli.add_flag("--headless", options.headless, "Play a computer-only Ludo match in the terminal");
  cli.add_flag("--verbose", options.verbose, "Echo the game's debug log");
  std::vector<std::string> servers;
  cli.add_option("--server", servers,
                 "The ludo-server of online play, as ws://HOST:PORT (default " + options.server +
                     "); repeated for several nodes of one service, tried in turn")
      ->allow_extra_args(false)
      ->check([](const std::string& text) {
        std::string why;
        return net::ServerAddress::parse(text, &why) ? std::string() : why;
      });
  cli.add_option("--join", options.join,
                 "Join this named room (an invite): through the name panel straight into its lobby");
  CLI11_PARSE(cli, argc, argv);
  if (!servers.empty()) options.server = net::ServerAddress::joinList(servers);
  if (*seedOption) options.seed = seed;
  if (!window.empty() && !parseSize(window, options.windowWidth, options.windowHeight)) {
    std::cerr << "ludo: --window wants WxH, each from 1 to " << kMaxSide << ", for example 450x800\n";
    return 2;
  }
  if (!size.empty() && !parseSize(size, options.shotWidth, options.shotHeight)) {
    std::cerr << "ludo: --size wants WxH, each from 1 to " << kMaxSide << ", for example 720x1280\n";
    return 2;
  }

  if (options.headless) return playInTerminal(options);
  const bool screenshot = !options.screenshot.empty();
  // Looks at the display's OpenGL in a child process before SDL starts, so the child shares nothing with
  // the game's own connection to the display.
  app::RendererProbe probe = screenshot || !hasDisplay() ? app::RendererProbe() : app::RendererProbe::start();
  if (!hasDisplay() || SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const std::string why = hasDisplay() ? SDL_GetError() : "DISPLAY and WAYLAND_DISPLAY are unset";
    if (screenshot) {
      std::cerr << "ludo: a screenshot needs a display (" << why << ")\n";
      return 1;
    }
    std::cout << "ludo: no display (" << why << "); playing one computer-only Ludo match in the terminal\n";
    return playInTerminal(options);
  }
  int code =
      screenshot ? app::ScreenshotMode::run(options) : app::DesktopApp(options, std::move(probe)).run();
  SDL_Quit();
  return code;
}
