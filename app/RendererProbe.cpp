#include "app/RendererProbe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace app {

namespace {
// How long the game waits for the child's answer before it keeps the accelerated renderer.
constexpr int kLongestWaitMs = 1500;
// How long a released child may take to end: kEndingWaits looks, kEndingWaitUs apart.
constexpr int kEndingWaits = 20;
constexpr useconds_t kEndingWaitUs = 1000;

// The few values of Xlib, GLX and OpenGL the child needs; it loads the libraries itself, so the game
// neither links them nor loads them.
constexpr int kGlxDrawableType = 0x8010, kGlxPbufferBit = 0x4, kGlxRenderType = 0x8011, kGlxRgbaBit = 0x1;
constexpr int kGlxRgbaType = 0x8014, kGlxPbufferWidth = 0x8041, kGlxPbufferHeight = 0x8040;
constexpr unsigned kGlRenderer = 0x1F01;

template <typename F>
F symbol(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

// What OpenGL on the display is: the renderer's name, the finding that there is no direct rendering,
// or empty when that cannot be told.
std::string look() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return "";
  auto openDisplay = symbol<void* (*)(const char*)>(x11, "XOpenDisplay");
  auto defaultScreen = symbol<int (*)(void*)>(x11, "XDefaultScreen");
  auto queryExtension = symbol<int (*)(void*, const char*, int*, int*, int*)>(x11, "XQueryExtension");
  auto onLostDisplay = symbol<void* (*)(int (*)(void*))>(x11, "XSetIOErrorHandler");
  if (!openDisplay || !defaultScreen || !queryExtension) return "";
  // A display that goes away ends the child quietly, without the game's exit code.
  if (onLostDisplay) onLostDisplay([](void*) -> int { _exit(0); });
  void* display = openDisplay(nullptr);
  if (!display) return "";
  // Without these the display's OpenGL can only run in a software rasteriser.
  int opcode = 0, event = 0, error = 0;
  bool direct = false;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
    direct = direct || queryExtension(display, extension, &opcode, &event, &error);
  if (!direct) return RendererProbe::kNoDirectRendering;

  void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!gl) return "";
  auto chooseConfig = symbol<void** (*)(void*, int, const int*, int*)>(gl, "glXChooseFBConfig");
  auto createContext = symbol<void* (*)(void*, void*, int, void*, int)>(gl, "glXCreateNewContext");
  auto createPbuffer = symbol<unsigned long (*)(void*, void*, const int*)>(gl, "glXCreatePbuffer");
  auto makeCurrent = symbol<int (*)(void*, unsigned long, unsigned long, void*)>(gl, "glXMakeContextCurrent");
  auto getString = symbol<const unsigned char* (*)(unsigned)>(gl, "glGetString");
  if (!chooseConfig || !createContext || !createPbuffer || !makeCurrent || !getString) return "";
  const int wanted[] = {kGlxDrawableType, kGlxPbufferBit, kGlxRenderType, kGlxRgbaBit, 0};
  int count = 0;
  void** configs = chooseConfig(display, defaultScreen(display), wanted, &count);
  if (!configs || count < 1) return "";
  void* context = createContext(display, configs[0], kGlxRgbaType, nullptr, 1);
  const int size[] = {kGlxPbufferWidth, 1, kGlxPbufferHeight, 1, 0};
  const unsigned long surface = context ? createPbuffer(display, configs[0], size) : 0;
  if (!surface || !makeCurrent(display, surface, surface, context)) return "";
  const unsigned char* name = getString(kGlRenderer);
  return name ? reinterpret_cast<const char*>(name) : "";
}

// The child: looks, writes what it found to out, and ends without running the game's exit code once
// release closes. Until then it keeps its connection to the display: an X server left without any
// client resets and drops whoever is connecting at that moment, and the game's own connection may
// not be made yet.
[[noreturn]] void lookAndTell(int out, int release) {
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, STDERR_FILENO);
  const std::string found = look();
  for (size_t sent = 0; sent < found.size();) {
    const ssize_t n = write(out, found.data() + sent, found.size() - sent);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  close(out);
  char byte;
  while (read(release, &byte, 1) > 0) {
  }
  _exit(0);
}
}  // namespace

RendererProbe::RendererProbe(RendererProbe&& other) noexcept
    : child_(std::exchange(other.child_, -1)),
      pipe_(std::exchange(other.pipe_, -1)),
      release_(std::exchange(other.release_, -1)),
      finding_(std::move(other.finding_)) {}

RendererProbe& RendererProbe::operator=(RendererProbe&& other) noexcept {
  if (this != &other) {
    end();
    child_ = std::exchange(other.child_, -1);
    pipe_ = std::exchange(other.pipe_, -1);
    release_ = std::exchange(other.release_, -1);
    finding_ = std::move(other.finding_);
  }
  return *this;
}

RendererProbe::~RendererProbe() {
  end();
}

RendererProbe RendererProbe::start() {
  RendererProbe probe;
  if (const char* asked = std::getenv("SDL_RENDER_DRIVER")) {
    probe.finding_ = std::string("SDL_RENDER_DRIVER=") + asked;
    return probe;
  }
  if (!std::getenv("DISPLAY")) return probe;
  int answer[2], release[2];
  if (pipe2(answer, O_CLOEXEC) != 0) return probe;
  if (pipe2(release, O_CLOEXEC) != 0) {
    close(answer[0]);
    close(answer[1]);
    return probe;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(answer[0]);
    close(release[1]);
    lookAndTell(answer[1], release[0]);
  }
  close(answer[1]);
  close(release[0]);
  if (child < 0) {
    close(answer[0]);
    close(release[1]);
    return probe;
  }
  probe.child_ = child;
  probe.pipe_ = answer[0];
  probe.release_ = release[1];
  return probe;
}

void RendererProbe::collect() {
  if (pipe_ < 0) return;
  pollfd waiting{pipe_, POLLIN, 0};
  char buffer[256];
  while (poll(&waiting, 1, kLongestWaitMs) > 0) {
    const ssize_t n = read(pipe_, buffer, sizeof buffer);
    if (n <= 0) break;
    finding_.append(buffer, static_cast<size_t>(n));
  }
  end();
}

void RendererProbe::end() {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (release_ >= 0) close(release_);
  release_ = -1;
  if (child_ <= 0) return;
  // Released, the child ends at once; one that is still looking is not waited for.
  int status = 0;
  for (int i = 0; i < kEndingWaits && waitpid(child_, &status, WNOHANG) == 0; ++i) usleep(kEndingWaitUs);
  if (waitpid(child_, &status, WNOHANG) == 0) {
    kill(child_, SIGKILL);
    waitpid(child_, &status, 0);
  }
  child_ = -1;
}

bool RendererProbe::software() {
  return namesSoftware(finding());
}

const std::string& RendererProbe::finding() {
  collect();
  return finding_;
}

bool RendererProbe::namesSoftware(const std::string& finding) {
  std::string name = finding;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* software : {"llvmpipe", "softpipe", "software", "swrast", kNoDirectRendering})
    if (name.find(software) != std::string::npos) return true;
  return false;
}

}  // namespace app
