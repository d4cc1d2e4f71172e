# Convenience wrapper around CMake. `make demo` indexes the example book,
# `make test` builds and runs the whole suite, `make asan` does it again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEPS = g++ cmake make libgtest-dev

.PHONY: all deps build test asan demo bench clean

all: build

deps:
	@bash .ci/deps $(DEPS)

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DQT_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

demo: build
	@bash examples/demo.sh $(BUILD)/bin

bench: build
	@bash .ci/deps time
	@bash bench/bench.sh $(BUILD)/bin
	@bash bench/numbering.sh $(BUILD)/bin

clean:
	rm -rf $(BUILD) $(BUILD)-asan
