// ludo: the desktop game. With a display it opens the game's window; without one it says so and
// plays a computer-only Ludo match in the terminal; --screenshot renders one scene to a PNG file.

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "app/DesktopApp.h"
#include "app/HeadlessMatch.h"
#include "app/LaunchOptions.h"
#include "app/RendererProbe.h"
#include "app/ScreenshotMode.h"
#include "match/MatchColors.h"

namespace {

bool hasDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Parses "WxH" into two positive numbers.
bool parseSize(const std::string& text, int& w, int& h) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  try {
    w = std::stoi(text.substr(0, x));
    h = std::stoi(text.substr(x + 1));
  } catch (const std::exception&) {
    return false;
  }
  return w > 0 && h > 0;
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
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--until", options.until, "After --after, run on until an object of this name or tag shows");
  cli.add_option("--tap", options.taps, "Tap these objects, in order, before the screenshot");
  cli.add_option("--then", options.afterTaps, "Seconds of game time to run after the taps (default 1)")
      ->check(CLI::Range(0.0, 3 * 3600.0));
  cli.add_option("--size", size, "Screenshot size in pixels, as WxH (default 720x1280)");
  cli.add_flag("--headless", options.headless, "Play a computer-only Ludo match in the terminal");
  cli.add_flag("--verbose", options.verbose, "Echo the game's debug log");
  CLI11_PARSE(cli, argc, argv);
  if (*seedOption) options.seed = seed;
  if (!std::isfinite(options.afterTaps)) {
    std::cerr << "ludo: --then wants a number of seconds\n";
    return 2;
  }
  if (!window.empty() && !parseSize(window, options.windowWidth, options.windowHeight)) {
    std::cerr << "ludo: --window wants WxH, for example 450x800\n";
    return 2;
  }
  if (!size.empty() && !parseSize(size, options.shotWidth, options.shotHeight)) {
    std::cerr << "ludo: --size wants WxH, for example 720x1280\n";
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
