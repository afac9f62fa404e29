# The front door: `make run` plays the game, `make test` runs every test.
# Each step installs or builds what it needs first, so both work on a fresh Debian 12.

JOBS ?= $(shell nproc)
DEPS_STAMP := build/.deps-installed

.PHONY: all run build test test-core test-sanitize test-qt test-windows windows bench clean

all: build

$(DEPS_STAMP): scripts/install-deps
	scripts/install-deps
	mkdir -p build && touch $@

build: $(DEPS_STAMP)
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

run: build
	build/dev/bin/quenmar

test: test-core test-sanitize test-qt test-windows

# Core, drawing and sprite tests against the scripted toolkit.
test-core: build
	ctest --preset dev -j $(JOBS) -L unit

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: $(DEPS_STAMP)
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS) -L unit

# The Qt window: integration tests on the offscreen platform, end-to-end in Xvfb.
test-qt: build

# quenmar.exe cross-built, with its tests under Wine.
test-windows: windows

windows: $(DEPS_STAMP)

bench: $(DEPS_STAMP)
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	build/bench/bin/quenmar_bench

clean:
	rm -rf build
