# Convenience wrapper around CMake. `make demo` indexes the example book,
# `make test` builds and runs the whole suite, `make asan` does it again
# under AddressSanitizer and UndefinedBehaviorSanitizer. `make install`
# installs the programs, their system directory and man pages under PREFIX
# (and DESTDIR). `make fonts` makes the screen fonts of sys/ anew from the
# console font they come from; `make screenshot` pictures the file dialog and the review.
# `make fuzz` builds the fuzz harnesses with clang and runs each
# FUZZ_SECONDS (default 60).
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# The terminal and picture drivers need the terminal library and libpng;
# the screen tests run the programs in tmux and make the screen fonts anew
# from the console font package.
DEPS = g++ cmake make libgtest-dev libncurses-dev libpng-dev tmux console-setup-linux time
FUZZ_DEPS = clang libclang-rt-dev
CONSOLE_FONT = /usr/share/consolefonts/Uni2-VGA14.psf.gz

.PHONY: all deps build test asan fuzz demo bench install fonts screenshot clean

all: build

deps:
	@bash .ci/deps $(DEPS)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DQT_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

fuzz:
	@bash .ci/deps $(DEPS) $(FUZZ_DEPS)
	@bash fuzz/run.sh

demo: build
	@bash examples/demo.sh $(BUILD)/bin

bench: build
	@bash .ci/deps time
	@bash .ci/deps valgrind
	@bash bench/speed.sh $(BUILD)/bin

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

fonts: build
	gzip -dc $(CONSOLE_FONT) > $(BUILD)/console-font.psf
	$(BUILD)/tools/mkfont $(BUILD)/console-font.psf sys

screenshot: build
	@bash examples/screenshot.sh $(BUILD)/bin docs

clean:
	rm -rf $(BUILD) $(BUILD)-asan build-fuzz
