// ludo-icons FOLDER: paints the browser game's install icons and favicon into FOLDER (the browser
// build runs it while it makes its site).
#include <iostream>
#include <string>

#include "app/IconMaker.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ludo-icons FOLDER\n";
    return 2;
  }
  std::string error;
  if (!app::IconMaker::writeAll(argv[1], error)) {
    std::cerr << "ludo-icons: " << error << '\n';
    return 1;
  }
  return 0;
}
