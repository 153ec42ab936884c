# The two commands: `make run` plays the game, `make test` passes the tests.
# Both install the Debian packages they need first (apt; sudo when not root).

SHELL := /bin/bash
PACKAGES := $(shell grep -v '^\#' .ci/packages.txt)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
GAME := build/release/app/glimmerdeck

.PHONY: run test deps build asan bench clean format format-check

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

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan

bench: build
	@for b in build/release/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

clean:
	rm -rf build
