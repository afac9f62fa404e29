# The front door: `make run` plays the game, `make test` runs every test.
# Each step installs or builds what it needs first, so both work on a fresh Debian 12.

JOBS ?= $(shell nproc)
# The Debian packages a step needs, by purpose: $(DEPS)/GROUP runs `scripts/install-deps GROUP`
# once (again when the script's list changes). `scripts/install-deps --list` shows the groups.
DEPS := build/.deps

.PHONY: all run build test test-core test-sanitize test-qt test-deb13 test-windows test-fuzz test-web windows web run-web bench measure fuzz fuzz-build package test-package clean

all: build

$(DEPS)/%: scripts/install-deps
	scripts/install-deps $*
	@mkdir -p $(DEPS) && touch $@

# The game alone (the app preset, no tests): only what building and running it needs.
run: $(DEPS)/build $(DEPS)/linux
	cmake --preset app >/dev/null
	cmake --build --preset app -j $(JOBS)
	build/app/bin/quenmar

# The Linux program with its tests (the dev preset).
build: $(DEPS)/build $(DEPS)/linux $(DEPS)/tests
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

# Everything is installed first, once; each part then finds what it needs already there.
test: $(DEPS)/all test-core test-sanitize test-qt test-deb13 test-windows test-web test-fuzz test-package

# Core, drawing and sprite tests against the scripted toolkit.
test-core: build
	ctest --preset dev -j $(JOBS) -L unit

# The same tests, and the Qt window's, under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: $(DEPS)/build $(DEPS)/linux $(DEPS)/tests
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS) -L '^(unit|qt)$$'


# The Qt window: integration tests on the offscreen platform, end-to-end in Xvfb and as a
# Wayland client of Weston and of sway (nested in Xvfb).
test-qt: build $(DEPS)/e2e $(DEPS)/wayland
	ctest --preset dev -j $(JOBS) -L '^(qt|e2e)$$'

# The Linux program on Debian 13 (Qt 6.8): built in a Debian 13 root (scripts/debian13-run,
# made the first time and kept in /var/cache/quenmar-test-root; needs root), its Qt window
# tests run there, and the end-to-end rows that rest on Qt's version played on this machine's
# X server, Weston and sway with the program in the root (tests/release).
test-deb13: build $(DEPS)/e2e $(DEPS)/wayland $(DEPS)/debian-roots
	scripts/debian13-run cmake --preset deb13 >/dev/null
	scripts/debian13-run cmake --build --preset deb13 -j $(JOBS)
	scripts/debian13-run ctest --preset deb13 -j $(JOBS) -L '^qt$$'
	ctest --preset dev -j $(JOBS) -L '^deb13$$'

# quenmar.exe cross-built, with its tests under Wine.
test-windows: windows $(DEPS)/tests $(DEPS)/wine $(DEPS)/e2e
	cmake --build --preset windows -j $(JOBS)
	scripts/wine-prefix
	ctest --test-dir build/windows -j $(JOBS) --output-on-failure

windows: $(DEPS)/build $(DEPS)/windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS) --target quenmar

# The page for the browser, built with Emscripten: the static site in build/web/site.
web: $(DEPS)/build $(DEPS)/web
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS) --target quenmar_web_page

# Serves the site on 127.0.0.1 (WEB_PORT) until Ctrl+C.
WEB_PORT ?= 8080
run-web: web
	@echo "Quenmar in the browser: http://127.0.0.1:$(WEB_PORT)/"
	/usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web/site

# The core, drawing and sprite tests built to WebAssembly and run under Node; the page's own
# tests, under Node and in headless Chromium.
test-web: web $(DEPS)/tests $(DEPS)/e2e
	cmake --build --preset web -j $(JOBS)
	ctest --preset web -j $(JOBS)

# Coverage-guided play through the real handlers under ASan and UBSan: a minute here,
# ten for `make fuzz`. Findings land in build/fuzz/findings, the corpus in build/fuzz/corpus.
FUZZ_SECONDS ?= 60
FUZZ_LONG_SECONDS ?= 600
test-fuzz: fuzz-build
	tests/fuzz/run-fuzzer.sh build/fuzz $(FUZZ_SECONDS)

fuzz: fuzz-build
	tests/fuzz/run-fuzzer.sh build/fuzz $(FUZZ_LONG_SECONDS)

fuzz-build: $(DEPS)/build $(DEPS)/fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# Start-up time, CPU time and peak memory of both programs beside minimal windows of each toolkit.
measure: build windows $(DEPS)/wine $(DEPS)/e2e $(DEPS)/wayland
	/usr/bin/python3 tools/measure/measure.py --runs 5 --markdown

# Release packages in build/packages: the .deb, the Windows zip and installer, each checked
# (tests/package/check-packages.sh) before their paths are printed.
package: $(DEPS)/build $(DEPS)/linux $(DEPS)/windows $(DEPS)/web $(DEPS)/package $(DEPS)/debian-roots
	JOBS=$(JOBS) packaging/build-packages.sh build/packages

# The packages installed, played and removed as a player would: the installer and the zip
# under Wine in a throw-away prefix, the .deb in a bare Debian 12 root (made with debootstrap
# and kept in /var/cache/quenmar-test-root with the packages it downloads).
test-package: package $(DEPS)/debian-roots $(DEPS)/wine $(DEPS)/e2e
	tests/package/windows-packages-test.sh build/packages
	tests/package/deb-install-test.sh build/packages

bench: $(DEPS)/build $(DEPS)/tests $(DEPS)/bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	build/bench/bin/quenmar_bench

clean:
	rm -rf build
