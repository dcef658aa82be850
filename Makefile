# Build, play, test and benchmark. Every target configures its own build folder.
BUILD      := build
TEST_BUILD := build-asan
BENCH_BUILD := build-release
JOBS       := $(shell nproc 2>/dev/null || echo 2)
PLAY       := play

.PHONY: all play test bench clean fuzz-smoke fuzz-long

all:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Builds the door and starts a local game as the sysop in ./play, preparing the
# folder's control file and rankings file when they are missing.
play: all
	mkdir -p $(PLAY)
	[ -e $(PLAY)/CLAYV.CTL ] || cp share/CLAYV.CTL $(PLAY)/CLAYV.CTL
	[ -e $(PLAY)/RANKS.CLV ] || : > $(PLAY)/RANKS.CLV
	cd $(PLAY) && ../$(BUILD)/rangedoor /S

# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test, then every fuzz target over its corpus and a few seconds.
test:
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCLAYV_SANITIZE=ON >/dev/null
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)
	fuzz/run.sh smoke

# Release build of the door and the benchmark; prints the benchmark table
# (about 8 minutes). GCC 12 at -O3 reports -Wrestrict falsely on some string
# concatenations; there it stays a warning.
BENCH_FLAGS = $(shell echo | $${CXX:-c++} -Werror -Wno-error=restrict -x c++ -fsyntax-only - 2>/dev/null && echo -Wno-error=restrict)
bench:
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCLAYV_TESTS=OFF "-DCMAKE_CXX_FLAGS=$(BENCH_FLAGS)" >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target rangedoor bench_door
	$(BENCH_BUILD)/bench_door $(BENCH_BUILD)/rangedoor

# Fuzz targets (clang, libFuzzer) in build-fuzz: each over its corpus and 5 s
# more, failing on any finding; or each for FUZZ_SECONDS, 6 at a time, with
# the figures in fuzz/results.txt.
FUZZ_SECONDS ?= 600
fuzz-smoke:
	fuzz/run.sh smoke

fuzz-long:
	fuzz/run.sh long $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) build-fuzz
