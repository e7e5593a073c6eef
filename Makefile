# The README's two commands, and the benchmarks.
#   make play   start the dev stack and the game (a window, or the headless demo without a display)
#   make test   install what is missing, build, and run every test
#   make bench  build optimised and run the benchmarks
#   make test-tsan  the tests with worker threads under ThreadSanitizer (CI runs it after make test)
#   make tidy   clang-tidy over the engine, the game and the platform
#   make format lay out the C++ sources with .clang-format (the test style.clang_format checks it)
#   make fuzz   build the libFuzzer targets (clang) and run each for FUZZ_SECONDS

JOBS ?= $(shell nproc)
# Node.js 20 from the npm registry where the system's is older (scripts/setup.sh).
export PATH := $(CURDIR)/.tools/node_modules/.bin:$(PATH)
CTEST_FLAGS ?= --output-on-failure --timeout 120 -j $(JOBS)
FUZZ_SECONDS ?= 60

# The tests whose code runs worker threads (CTest label "threads").
TSAN_TARGETS := engine_base_tests engine_services_tests engine_audio_sdl_tests engine_network_http_tests \
	engine_network_socketio_tests engine_context_tests game_net_exchange_test game_net_frame_test game_multi_socketio_tests \
	game_image_down_tests

.PHONY: play test bench fuzz setup build-dev build-asan build-tsan build-release build-fuzz test-cpp test-asan test-tsan test-server test-fuzz tidy format clean

setup:
	@bash scripts/setup.sh

build-dev: setup
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-asan: setup
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

build-tsan: setup
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target $(TSAN_TARGETS)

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

test-tsan: build-tsan
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest $(CTEST_FLAGS) -L threads

test-server: setup
	npm --prefix server test

# Every fuzz target over its seed corpus once: a regression check of seconds.
test-fuzz: build-fuzz
	@if [ -d build/fuzz/fuzz ]; then bash scripts/fuzz.sh build/fuzz replay; fi

test: test-cpp test-asan test-server test-fuzz
	@echo "all tests passed"

fuzz: build-fuzz
	@if [ -d build/fuzz/fuzz ]; then bash scripts/fuzz.sh build/fuzz run $(FUZZ_SECONDS); else exit 1; fi

bench: build-release
	@bash scripts/bench.sh build/release

play: build-release
	@bash scripts/play.sh build/release

tidy: build-dev
	run-clang-tidy -quiet -p build/dev -j $(JOBS) '^$(CURDIR)/(engine|Classes|platform)/.*\.cpp$$'

format: setup
	bash scripts/format.sh

clean:
	rm -rf build
