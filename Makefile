# The README's two commands, and the benchmarks.
#   make play   start the dev stack and the game (a window, or the headless demo without a display)
#   make test   install what is missing, build, and run every test
#   make bench  build optimised and run the benchmarks

JOBS ?= $(shell nproc)
# Node.js 20 from the npm registry where the system's is older (scripts/setup.sh).
export PATH := $(CURDIR)/.tools/node_modules/.bin:$(PATH)
CTEST_FLAGS ?= --output-on-failure --timeout 120 -j $(JOBS)

.PHONY: play test bench setup build-dev build-asan build-release test-cpp test-asan test-server test-e2e clean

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

test-cpp: build-dev
	cd build/dev && ctest $(CTEST_FLAGS)

test-asan: build-asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_FLAGS)

test-server: setup
	npm --prefix server test

test-e2e: build-dev test-server
	@if [ -f tests/e2e/run.sh ]; then bash tests/e2e/run.sh build/dev; fi

test: test-cpp test-asan test-server test-e2e
	@echo "all tests passed"

bench: build-release
	@bash scripts/bench.sh build/release

play: build-release
	@bash scripts/play.sh build/release

clean:
	rm -rf build
