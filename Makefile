# make play: set up, build and run the game.  make test: set up, build and run every test.
# make serve: build and start ludo-server (SERVE_ARGS="--bind 0.0.0.0 --port 7357" to change where).
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES := cmake ninja-build g++ make libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev \
            pkg-config zlib1g-dev libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core \
            libfontconfig-dev fonts-lohit-deva fonts-lohit-beng-bengali fonts-wqy-microhei \
            xvfb xauth xdotool libboost-dev nlohmann-json3-dev clang libclang-rt-14-dev

.PHONY: deps configure build test play serve bench sim clean

deps:
	@bash tools/install-deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

play: build
	@$(BUILD)/app/ludo

serve: configure
	@cmake --build $(BUILD) -j $(JOBS) --target ludo-server
	@$(BUILD)/server/ludo-server $(SERVE_ARGS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	@rm -rf $(BUILD) build-asan build-fuzz
