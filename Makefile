# make play: set up, build and run the game.  make test: set up, build and run every test.
# make serve: build and start ludo-server (SERVE_ARGS="--bind 0.0.0.0 --port 7357" to change where);
#             it serves the browser game too when make web has built it.
# make web: build the browser game into build-web/site (installs Emscripten, Node and Chromium first).
BUILD ?= build
WEB_BUILD ?= build-web
JOBS ?= $(shell nproc)
PACKAGES := cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev \
            pkg-config zlib1g-dev libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core \
            libfontconfig-dev fonts-lohit-deva fonts-lohit-beng-bengali fonts-wqy-microhei \
            xvfb xauth xdotool libboost-dev nlohmann-json3-dev clang libclang-rt-14-dev \
            redis-server libhiredis-dev valgrind

# The browser build and its tests need these too; only `make web` and `make test` install them.
# Node and npm are asked for only when missing: a machine may already have a Node.js of its own,
# whose package brings npm along and refuses Debian's npm beside it.
WEB_PACKAGES := emscripten chromium $(if $(shell command -v node),,nodejs) $(if $(shell command -v npm),,npm)
# Debian's Emscripten finds its JavaScript tools through NODE_PATH.
EMSDK_ENV := NODE_PATH=/usr/share/nodejs

.PHONY: deps web-deps configure build web test test-web play serve bench sim clean

deps:
	@bash tools/install-deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

web-deps:
	@bash tools/install-deps.sh $(WEB_PACKAGES)

web: web-deps
	@$(EMSDK_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The browser game is in $(WEB_BUILD)/site"

test: build web
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-web

# The browser tests: a real Chromium driven by playwright-core (pinned in tests/web/package-lock.json).
# They are served by a real ludo-server, which each test file starts on a free port; the online match
# against the game's headless client runs ludo-sim as the other device.
test-web: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ludo-server ludo-sim
	@cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent
	@cd tests/web && LUDO_SITE=$(abspath $(WEB_BUILD))/site LUDO_SERVER=$(abspath $(BUILD))/server/ludo-server \
	  LUDO_SIM=$(abspath $(BUILD))/sim/ludo-sim node --test

play: build
	@$(BUILD)/app/ludo

serve: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ludo-server
	@$(if $(wildcard $(WEB_BUILD)/site/index.html),,echo "No browser game to serve yet: make web builds it.")
	@$(BUILD)/server/ludo-server $(if $(wildcard $(WEB_BUILD)/site/index.html),--site $(WEB_BUILD)/site) $(SERVE_ARGS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	@rm -rf $(BUILD) $(WEB_BUILD) build-asan build-fuzz
