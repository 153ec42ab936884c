# The two commands: `make run` plays the game, `make test` passes the tests.
# Both install the Debian packages they need first (apt; sudo when not root).

SHELL := /bin/bash
PACKAGES := $(shell grep -v '^\#' .ci/packages.txt)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
GAME := build/release/app/glimmerdeck

.PHONY: run test test-quick deps build asan bench clean format format-check tidy fuzz

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release --target glimmerdeck

run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(GAME); \
	else \
	  echo "No display: playing the autoplay demo headless (screenshots in build/autoplay)."; \
	  rm -rf build/autoplay/data; \
	  $(GAME) --headless --autoplay --screenshot-dir build/autoplay --data-dir build/autoplay/data; \
	fi

# Every C++ file of the tree as .clang-format lays it out; `make format` applies it.
SOURCES = $(shell git ls-files '*.cpp' '*.h' 2>/dev/null || find engine game app tests tools bench -name '*.cpp' -o -name '*.h')

format-check: deps
	@clang-format --dry-run --Werror $(SOURCES) || { echo "Some files do not match .clang-format: run 'make format'."; exit 1; }

format: deps
	clang-format -i $(SOURCES)

test: deps format-check
	cmake --preset ci >/dev/null
	cmake --build --preset ci
	ctest --preset ci
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	fuzz/run.sh check build/fuzz

# The quick local loop: every test but those labelled "slow" (the game run as a child process,
# real waits); `make test` still runs them all.
test-quick: deps
	cmake --preset ci >/dev/null
	cmake --build --preset ci
	ctest --preset ci -LE slow

# The checks of .clang-tidy (real faults, not style) over the C++ sources, or over FILES="a.cpp b.cpp".
# Slow (tens of seconds a file); not part of `make test`.
TIDY_FILES = $(or $(FILES),$(shell git ls-files 'engine/*.cpp' 'game/*.cpp' 'app/*.cpp' 'tools/*.cpp'))
tidy: deps
	cmake --preset ci >/dev/null
	run-clang-tidy -quiet -p build/ci -j 4 $(TIDY_FILES)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan

# The libFuzzer targets (fuzz/), each for FUZZ_SECONDS; inputs that break one land in
# build/fuzz/fuzz-crashes.
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	fuzz/run.sh fuzz build/fuzz $(FUZZ_SECONDS)

bench: build
	@for b in build/release/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf build
