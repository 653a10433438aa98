/*
 * Decides, frame by frame, which objects can be painted from a retained picture. plan hashes an
 * object's look, remembers the frame in which that hash last changed, and admits the object once
 * it has been quiet long enough and is clear of what already stays out. Serials and looks of the
 * admitted objects go in draw order into one key, and the same key in two plans running means the
 * picture still holds. Settling is counted in calls to plan, not in seconds.
 */
#include "frontend/LayerCache.h"

#include <cmath>

#include "frontend/ArtBook.h"
#include "platform/Object.h"

namespace frontend {

namespace {
constexpr uint64_t kPrime = 1099511628211ull;
constexpr uint64_t kOffset = 14695981039346656037ull;

void mix(uint64_t& h, const void* data, size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * kPrime;
}

void mixText(uint64_t& h, const std::string& s) {
  // The closing zero is hashed too, so "ab" then "c" differs from "a" then "bc".
  mix(h, s.data(), s.size() + 1);
}

void mixColor(uint64_t& h, eng::Color c) {
  const uint8_t v[4] = {c.r, c.g, c.b, c.a};
  mix(h, v, sizeof v);
}
}  // namespace

bool LayerCache::animates(const eng::Object& o) {
  if (o.animator && o.animator->enabled && (o.animator->getBool("Shake") || o.animator->getBool("Blink")))
    return true;
  return o.image && ArtBook::moves(o.image->sprite.art);
}

uint64_t LayerCache::look(const eng::Object& o) {
  uint64_t h = kOffset;
  const eng::Vec3 p = o.worldPosition(), s = o.worldScale();
  const float shape[7] = {p.x, p.y, s.x, s.y, o.size.x, o.size.y, o.transform.rotation};
  mix(h, shape, sizeof shape);
  if (o.image) {
    mixText(h, o.image->sprite.art);
    mixColor(h, o.image->tint);
  }
  if (o.text) {
    mixText(h, o.text->text);
    mix(h, &o.text->size, sizeof o.text->size);
    mixColor(h, o.text->color);
    mix(h, &o.text->align, sizeof o.text->align);
  }
  if (o.input) {
    mixText(h, o.input->text);
    mixText(h, o.input->placeholder);
    mix(h, &o.input->focused, 1);
  }
  if (o.toggle) mix(h, &o.toggle->isOn, 1);
  return h;
}

void LayerCache::forgetGone(const std::vector<const eng::Object*>& items) {
  // Entries of vanished objects may pile up for a while: with 100 items the map is rebuilt once it
  // holds 456.
  if (seen_.size() < items.size() * 2 + 256) return;
  std::unordered_map<uint64_t, Seen> kept;
  for (const eng::Object* o : items) kept[o->serial()] = seen_[o->serial()];
  seen_.swap(kept);
}

size_t LayerCache::plan(const std::vector<const eng::Object*>& items, const std::vector<Reach>& reach,
                        const std::vector<char>& above) {
  ++frame_;
  size_t count = 0;
  uint64_t key = kOffset;
  layered_.assign(items.size(), 0);
  live_.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const eng::Object& o = *items[i];
    const uint64_t now = look(o);
    auto [it, added] = seen_.try_emplace(o.serial(), Seen{now, frame_});
    if (!added && it->second.look != now) it->second = Seen{now, frame_};
    const Reach& r = reach[i];
    if (r.w == kPaintsNothing) continue;
    if (above[i]) {
      live_.push_back({r.x, r.y, kEverywhere, kEverywhere});
      continue;
    }
    bool still = !animates(o) && frame_ - it->second.changedAt >= kSettleFrames;
    // Two rectangles are apart when, on one axis, their centres differ by at least the sum of the
    // half-sizes: half-widths 10 and 15 at x 0 and 25 just touch and count as apart.
    for (size_t k = 0; still && k < live_.size(); ++k)
      still =
          std::fabs(r.x - live_[k].x) >= r.w + live_[k].w || std::fabs(r.y - live_[k].y) >= r.h + live_[k].h;
    if (!still) {
      live_.push_back(r);
      continue;
    }
    layered_[i] = 1;
    ++count;
    const uint64_t entry[2] = {o.serial(), now};
    mix(key, entry, sizeof entry);
  }
  forgetGone(items);
  if (count < kFewestObjects) {
    layered_.assign(items.size(), 0);
    reusable_ = false;
    // Forgetting the key makes the next plan that fills a layer ask for a fresh drawing.
    layerKey_ = 0;
    return 0;
  }
  reusable_ = key == layerKey_;
  layerKey_ = key;
  return count;
}

}  // namespace frontend
