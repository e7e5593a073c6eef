# The README's two commands, and the benchmarks.
#   make play   start the dev stack and the game (a window, or the headless demo without a display)
#   make test   install what is missing, build, and run every test
#   make bench  build optimised and run the benchmarks
#   make fuzz   build the libFuzzer targets (clang) and run each for FUZZ_SECONDS

JOBS ?= $(shell nproc)
# Node.js 20 from the npm registry where the system's is older (scripts/setup.sh).
export PATH := $(CURDIR)/.tools/node_modules/.bin:$(PATH)
CTEST_FLAGS ?= --output-on-failure -j $(JOBS)
FUZZ_SECONDS ?= 60

.PHONY: play test bench fuzz setup build-dev build-asan build-release build-fuzz test-cpp test-asan test-server test-e2e test-fuzz clean

setup:
	@bash scripts/setup.sh

build-dev: setup
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-asan: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

build-release: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# The fuzz targets need clang with libFuzzer, which setup installs; only a
# machine where it could not be installed skips them, and says so.
build-fuzz: setup
	@if printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' | \
		clang++ -fsanitize=fuzzer -x c++ -o /dev/null - 2>/dev/null; then \
		cmake --preset fuzz >/dev/null && cmake --build --preset fuzz --target fuzzers -j $(JOBS); \
	else \
		echo "fuzz: SKIPPED: clang with libFuzzer is not installed and could not be (scripts/setup.sh)"; \
	fi

test-cpp: build-dev
	cd build/dev && ctest $(CTEST_FLAGS)

test-asan: build-asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_FLAGS)

test-server: setup
	@if [ -f server/package.json ]; then npm --prefix server test; fi

test-e2e: build-dev test-server
	@if [ -f tests/e2e/run.sh ]; then bash tests/e2e/run.sh build/dev; fi

# Every fuzz target over its seed corpus once: a regression check of seconds.
test-fuzz: build-fuzz
	@if [ -d build/fuzz/fuzz ]; then bash scripts/fuzz.sh build/fuzz replay; fi

test: test-cpp test-asan test-server test-e2e test-fuzz
	@echo "all tests passed"

fuzz: build-fuzz
	@if [ -d build/fuzz/fuzz ]; then bash scripts/fuzz.sh build/fuzz run $(FUZZ_SECONDS); else exit 1; fi

bench: build-release
	@bash scripts/bench.sh build/release

play: build-release
	@bash scripts/play.sh build/release

clean:
	rm -rf build
