# make run   : install what the program needs, build it, start it from build/
# make build : build/ whole (the program, the runner and the other tools,
#              the tests where GoogleTest is found), no package step
# make test  : the same set-up as run, plus the test tools, then every test
#              through ctest and the unit tests once more in a random order
#              (SEED=N repeats one)
# make bench : the benchmarks (not part of the tests)
# make fuzz  : the model loader's and the demo reader's fuzz targets for FUZZ_RUNS executions each
# make install / uninstall : PREFIX (default /usr/local) and DESTDIR as usual
# make web   : the program as a web page in build-web/ (emscripten): its SIMD,
#              plain and threaded modules
# make serve-web : serves build-web/ on 127.0.0.1 (PORT, default 8080),
#              cross-origin isolated
# make deb   : the Debian package, built from a copy of the tree in build-deb/
# Each build folder is a preset of CMakePresets.json (normal, sanitizer,
# tsan, bench, fuzz); BUILD, BUILD_SAN, ... put it elsewhere.
BUILD ?= build
BUILD_SAN ?= build-san
BUILD_TSAN ?= build-tsan
BUILD_BENCH ?= build-bench
BUILD_FUZZ ?= build-fuzz
BUILD_WEB ?= build-web
PORT ?= 8080
BUILD_DEB ?= build-deb
FUZZ_RUNS ?= 10000000
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

RUN_PKGS  = cmake g++ make pkg-config libsdl2-dev libsdl2-ttf-dev libx11-dev libpng-dev fonts-dejavu-core
# The console finds its font through fontconfig.
RUN_PKGS += libfontconfig-dev
TEST_PKGS = $(RUN_PKGS) libgtest-dev xvfb xdotool x11-utils xauth imagemagick time python3 clang libclang-rt-dev
# The X test's cursor helper reads the pointer's image through XFixes.
TEST_PKGS += libxfixes-dev
# Title bars for the windows under Wayland; the manual page and launcher
# linters, a Wayland compositor for the tests.
RUN_PKGS += libwayland-dev libdecor-0-plugin-1-cairo
TEST_PKGS += mandoc groff man-db desktop-file-utils weston strace procps
# A small window manager for the window placement and fullscreen test.
TEST_PKGS += openbox
# xset shows the keyboard's lock state; appstreamcli checks the metainfo file.
TEST_PKGS += x11-xserver-utils appstream
BENCH_PKGS = $(RUN_PKGS) libbenchmark-dev libosmesa6-dev libgl-dev
# The web page: WebAssembly through emscripten; its test drives Chromium.
WEB_PKGS = cmake make emscripten
TEST_PKGS += emscripten chromium

# The packaging tools; the package's own build needs are those of run.
DEB_PKGS = $(RUN_PKGS) debhelper dpkg-dev lintian fakeroot build-essential
TEST_PKGS += debhelper dpkg-dev lintian fakeroot build-essential

.PHONY: run test bench fuzz build build-fuzz web serve-web install uninstall deb icons deps-run deps-test deps-bench deps-deb deps-web clean

CONFIGURE = cmake --preset normal -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

run: deps-run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target skyvex
	cd $(BUILD) && ./skyvex

build:
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

# The program is built for PREFIX: it looks for its models there. Only
# what is installed is compiled, never the tests.
install: deps-run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target skyvex
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# Removes what the last `make install` from $(BUILD) put on the system, as
# listed in its install_manifest.txt.
uninstall:
	@[ -d "$(BUILD)" ] || { echo "make uninstall: there is no $(BUILD)/ here, and with it no list of what was" \
	  "installed. Run it where you ran make install (with the same BUILD=), or run make install" \
	  "again with the same PREFIX, then make uninstall." >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake --build $(BUILD) --target uninstall

# The Debian package, without its unit tests (make test runs them): the
# .deb and .changes land in $(BUILD_DEB)/.
deb: deps-deb
	./tools/make-deb $(BUILD_DEB) $(JOBS)

# The launcher's icon: the player's ship drawn by our rasteriser.
icons: build
	for n in 64 128 256; do \
	  $(BUILD)/skyvex-lwo --picture data/icons/skyvex-$$n.png --size $$n system/mainship.lwo >/dev/null || exit 1; \
	done

# Warnings are errors here (and so in CI): the build stays warning-free.
test: deps-test
	$(CONFIGURE) -DSKYVEX_TESTS=ON -DSKYVEX_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cmake --preset sanitizer -B $(BUILD_SAN) -DSKYVEX_REFERENCE_RUNNER=$(abspath $(BUILD))/skyvex-run
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@# The unit tests once more, in a random order (SEED=N repeats one).
	seed=$(SEED); [ -n "$$seed" ] || seed=$$(( $$(od -An -N2 -tu2 /dev/urandom) % 99999 + 1 )); \
	  echo "unit tests shuffled, seed $$seed"; \
	  $(BUILD)/tests/skyvex_tests --gtest_shuffle --gtest_random_seed=$$seed --gtest_brief=1
	cd $(BUILD_SAN) && ctest --output-on-failure -j $(JOBS) -LE no-sanitizer
	@# The drawing threads under ThreadSanitizer, with more threads than
	@# processors: the thread tests and a runner on 16 threads on at most 4
	@# of the processors it may use. Any report fails the step.
	cmake --preset tsan -B $(BUILD_TSAN)
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target skyvex-run skyvex_tests
	cd $(BUILD_TSAN) && export TSAN_OPTIONS=halt_on_error=1:exitcode=66 XDG_CONFIG_HOME=$(abspath $(BUILD_TSAN))/no-settings && \
	  ./tests/skyvex_tests --gtest_filter='RasterThreads.*' --gtest_brief=1 && \
	  taskset -c $$($(abspath tools/first-cpus) 4) ./skyvex-run --frames 300 --seed 7 --threads 16 --resolution 1001x751 --key 1:caps >/dev/null
	$(MAKE) build-fuzz
	./tools/fuzz-lwo $(BUILD_FUZZ) 100000
	./tools/fuzz-demo $(BUILD_FUZZ) 100000

# The fuzz targets of the model loader and the demo file reader: clang,
# libFuzzer, ASan and UBSan.
build-fuzz:
	cmake --preset fuzz -B $(BUILD_FUZZ)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target lwo_fuzz demo_fuzz

fuzz: deps-test build-fuzz
	./tools/fuzz-lwo $(BUILD_FUZZ) $(FUZZ_RUNS)
	./tools/fuzz-demo $(BUILD_FUZZ) $(FUZZ_RUNS)

web: deps-web
	cmake --preset web -B $(BUILD_WEB)
	cmake --build $(BUILD_WEB) -j $(JOBS)

# The page needs a server: a browser loads no WebAssembly from file://;
# cross-origin isolated, for the threaded module.
serve-web: web
	./tools/serve-web.py $(BUILD_WEB) $(PORT)

bench: deps-bench
	cmake --preset bench -B $(BUILD_BENCH)
	cmake --build $(BUILD_BENCH) -j $(JOBS)
	cd $(BUILD_BENCH) && ./bench/skyvex_bench
	cd $(BUILD_BENCH) && ./bench/skyvex_lwo_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	cd $(BUILD_BENCH) && ./bench/skyvex_screenshot_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

deps-run:
	@./tools/need-packages $(RUN_PKGS)
deps-test:
	@./tools/need-packages $(TEST_PKGS)
deps-bench:
	@./tools/need-packages $(BENCH_PKGS)
deps-web:
	@./tools/need-packages $(WEB_PKGS)
deps-deb:
	@./tools/need-packages $(DEB_PKGS)

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_TSAN) $(BUILD_BENCH) $(BUILD_FUZZ) $(BUILD_DEB) $(BUILD_WEB)
