#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/FontLocator.h"
#include "app/TextCache.h"

namespace {

// The text cache on SDL's software renderer, as a name field draws it: measured to fit its box,
// then its texture fetched, once a frame.
class Texts {
 public:
  Texts() {
    auto faces = app::FontLocator::find();
    if (!faces || TTF_Init() != 0) throw std::runtime_error("no font");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    cache = std::make_unique<app::TextCache>(renderer_, faces->regular, faces->bold);
  }
  ~Texts() {
    cache.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    TTF_Quit();
  }

  std::unique_ptr<app::TextCache> cache;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

void FieldFrames(benchmark::State& state, const std::string& name) {
  Texts texts;
  texts.cache->measure(name, 28, false);  // the first frame measures it
  for (auto _ : state) {
    benchmark::DoNotOptimize(texts.cache->measure(name, 28, false));
    benchmark::DoNotOptimize(texts.cache->get(name, 28, false));
    texts.cache->nextFrame();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(name.size()));
}

// A short name, every frame.
void BM_ShortNameFrame(benchmark::State& state) {
  FieldFrames(state, "Asha");
}
BENCHMARK(BM_ShortNameFrame);

// A name of arg bytes (as a damaged seat file could once hold), every frame after the first.
void BM_LongNameFrame(benchmark::State& state) {
  FieldFrames(state, std::string(static_cast<size_t>(state.range(0)), 'W'));
}
BENCHMARK(BM_LongNameFrame)->Arg(1 << 10)->Arg(10 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
