#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/Synth.h"

namespace {

struct ClipCase {
  std::string name;
  double shortest, longest;  // seconds
};

double seconds(const std::vector<int16_t>& stereo) {
  return stereo.size() / 2.0 / frontend::Synth::kRate;
}

double rms(const std::vector<int16_t>& samples, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / std::max<size_t>(1, to - from));
}

// Effects are short and audible, nothing clips, and the same clip comes out the same every start.
TEST(Synth, MakesEveryClipAudibleShortAndRepeatable) {
  const ClipCase cases[] = {{"click", 0.02, 0.2},  {"dice", 0.3, 0.8}, {"bite", 0.2, 0.6}, {"end", 0.3, 1.0},
                            {"fanfare", 0.6, 1.5}, {"six", 0.3, 0.8},  {"music", 10, 40}};
  ASSERT_EQ(frontend::Synth::clipNames().size(), std::size(cases));
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> clip = frontend::Synth::render(c.name);
    EXPECT_GE(seconds(clip), c.shortest);
    EXPECT_LE(seconds(clip), c.longest);
    EXPECT_GT(rms(clip, 0, clip.size()), 500);
    int16_t peak = 0;
    for (int16_t s : clip) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_LT(peak, 32000);
    EXPECT_EQ(clip, frontend::Synth::render(c.name));
  }
  EXPECT_TRUE(frontend::Synth::render("no such clip").empty());
}

// The background tune loops: it is quiet at both ends, so the jump from its end to its start makes
// no click, and it keeps sounding all the way through.
TEST(Synth, MusicLoopsWithoutASeam) {
  std::vector<int16_t> music = frontend::Synth::render("music");
  ASSERT_FALSE(music.empty());
  EXPECT_LT(std::abs(music.front()), 300);
  EXPECT_LT(std::abs(music.back()), 300);
  const size_t second = 2 * frontend::Synth::kRate;
  for (size_t at = 0; at + second <= music.size(); at += second)
    EXPECT_GT(rms(music, at, at + second), 300) << at;
}

}  // namespace
