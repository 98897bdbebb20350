# Mana Volley: the two set-up commands.
#   make run   installs what is missing, builds the release preset and starts the game (ARGS="..." passes flags)
#   make test  installs what is missing, builds and runs the whole test suite (release with g++, sanitizers with clang)

JOBS ?= $(shell nproc)
ARGS ?=
CTEST_ARGS ?=

.PHONY: run test deps deps-run build-release build-asan test-release test-asan format clean

run: deps-run build-release
	./build/release/app/manavolley $(ARGS)

test: deps build-release test-release build-asan test-asan
	@echo "all test suites passed"

deps:
	@scripts/install-deps.sh test

deps-run:
	@scripts/install-deps.sh run

build/release/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset release -DMV_BUILD_TESTS=ON >/dev/null

build/asan/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset asan >/dev/null

build-release: build/release/build.ninja
	cmake --build --preset release -j $(JOBS)

build-asan: build/asan/build.ninja
	cmake --build --preset asan -j $(JOBS)

test-release: build-release
	cd build/release && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test-asan: build-asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)
	@cat build/asan/tests/*/fuzz_*.run/summary.txt 2>/dev/null || true

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
