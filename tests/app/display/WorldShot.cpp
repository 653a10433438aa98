/*
 * Opens a hidden window for every shot, renders the world into it, writes the pixels to a PNG and
 * returns what is read back from that file, so a shot depends on the writer and the reader as well
 * as on the drawing. A step that fails adds a test failure and ends the shot.
 */
#include "WorldShot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/GameWindow.h"
#include "app/PngWriter.h"

std::optional<PngReader::Picture> WorldShot::take(eng::World& world, const std::string& file) {
  app::GameWindow::Options shape;
  shape.width = 720, shape.height = 1280, shape.hidden = true;
  shape.offscreenWidth = 720, shape.offscreenHeight = 1280;
  std::string error;
  auto window = app::GameWindow::open(shape, error);
  if (!window) {
    ADD_FAILURE() << "no window: " << error;
    return std::nullopt;
  }
  // Has to come before the render: art without a painting is noted while drawing, and OfDevice
  // searches this log for it afterwards.
  window->art().setLog(&world.log());
  window->render(world, world.time());
  int width = 0, height = 0;
  auto pixels = window->readPixels(width, height);
  if (!pixels) {
    ADD_FAILURE() << "the window's pixels cannot be read";
    return std::nullopt;
  }
  if (!app::PngWriter::write(file, *pixels, width, height)) {
    ADD_FAILURE() << "cannot write " << file;
    return std::nullopt;
  }
  auto read = PngReader::read(file);
  if (!read) ADD_FAILURE() << "cannot read back " << file;
  return read;
}

PngReader::Picture WorldShot::OfDevice(OnlineDevices& devices, OnlineDevices::Device d,
                                       const std::string& file) {
  PngReader::Picture picture;
  devices.on(d, [&](Harness& h) {
    auto shot = take(h.world(), file);
    // Leaves only the lambda, so after a failed shot the caller gets the picture still empty.
    ASSERT_TRUE(shot) << file;
    picture = *shot;
    EXPECT_FALSE(h.logged("no painting")) << file << ": every art key of the picture has its painting";
  });
  return picture;
}

std::array<uint8_t, 3> WorldShot::At(const PngReader::Picture& picture, eng::Vec3 p) {
  return picture.at(static_cast<int>(std::lround(p.x + 360)), static_cast<int>(std::lround(640 - p.y)));
}
