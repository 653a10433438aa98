#include "WorldShot.h"

#include <gtest/gtest.h>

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
