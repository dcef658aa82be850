# Build, play, test and benchmark. Every target configures its own build folder.
BUILD      := build
TEST_BUILD := build-asan
BENCH_BUILD := build-release
JOBS       := $(shell nproc 2>/dev/null || echo 2)
PLAY       := play

PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all play test screenshots bench bench-build bench-gate bench-league clean fuzz-smoke fuzz-long install uninstall package programs

# A plain build only warns: warnings are errors in make test's build (and CI).
all:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLAYV_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# The three programs alone, without the tests or what they need.
PROGRAMS_CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLAYV_TESTS=OFF >/dev/null
programs:
	$(PROGRAMS_CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target rangedoor ctledit localentry docs

# Builds the door alone and starts a local game as the sysop in ./play,
# preparing the folder's control file and rankings file when they are missing.
play:
	$(PROGRAMS_CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target rangedoor
	mkdir -p $(PLAY)
	[ -e $(PLAY)/CLAYV.CTL ] || cp share/CLAYV.CTL $(PLAY)/CLAYV.CTL
	[ -e $(PLAY)/RANKS.CLV ] || : > $(PLAY)/RANKS.CLV
	cd $(PLAY) && $(abspath $(BUILD))/rangedoor /S

# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test, then every fuzz target over its corpus and a few seconds.
test:
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCLAYV_SANITIZE=ON -DCLAYV_WERROR=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	JOBS=$(JOBS) fuzz/run.sh smoke

# The README's screenshots in doc/screens/: the real door played by scripted
# callers through the tests' terminal emulator, each screen drawn by headless
# chromium, and RANKS.HTM from the rankings those games made (about 2 minutes).
screenshots:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLAYV_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target rangedoor screens_capture
	tests/screens/screenshots.sh $(BUILD)

# Release build of the door and the benchmark; prints the benchmark table
# (about 10 minutes) and fails when a goal is missed. GCC 12 at -O3 reports
# -Wrestrict falsely on some string concatenations; there it stays a warning.
BENCH_FLAGS = $(shell echo | $${CXX:-c++} -Werror -Wno-error=restrict -x c++ -fsyntax-only - 2>/dev/null && echo -Wno-error=restrict)
bench-build:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLAYV_TESTS=OFF "-DCMAKE_CXX_FLAGS=$(BENCH_FLAGS)" >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target rangedoor ctledit bench_door bench_league

bench: bench-build
	$(BENCH_BUILD)/bench_door $(BENCH_BUILD)/rangedoor
	$(BENCH_BUILD)/bench_league

# The league at 10, 100 and 1,000 boards alone (a few seconds).
bench-league: bench-build
	$(BENCH_BUILD)/bench_league

# The benchmark's quick pass (about a minute): fails when the waits cost more
# than a blocked wait or the 2 ms line strays from its reference.
bench-gate: bench-build
	$(BENCH_BUILD)/bench_door $(BENCH_BUILD)/rangedoor gate

# Fuzz targets (clang, libFuzzer) in build-fuzz: each over its corpus and 5 s
# more, failing on any finding; or each for FUZZ_SECONDS, 6 at a time, with
# the figures in fuzz/results.txt.
FUZZ_SECONDS ?= 600
fuzz-smoke:
	fuzz/run.sh smoke

fuzz-long:
	fuzz/run.sh long $(FUZZ_SECONDS)

# The programs, CLAYV.CTL, the README and the man pages under
# $(DESTDIR)$(PREFIX); uninstall removes exactly what install puts there.
install: programs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall: programs
	packaging/uninstall.sh "$(BUILD)" "$(DESTDIR)" "$(PREFIX)"

# A Debian package of the release build: $(BENCH_BUILD)/clayvorantis_*.deb,
# compiled and linked with the flags Debian's own builds take from
# dpkg-buildflags, every hardening feature on (fortified functions, stack
# protector, PIE, read-only relocations bound at start).
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLAYV_TESTS=OFF \
	    "-DCMAKE_CXX_FLAGS=$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	    "-DCMAKE_EXE_LINKER_FLAGS=$$($(BUILDFLAGS) LDFLAGS)" >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target rangedoor ctledit localentry docs
	cd $(BENCH_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) build-fuzz
