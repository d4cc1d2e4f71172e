# Convenience wrapper around CMake. `make demo` indexes the example book,
# `make test` builds and runs the whole suite, `make asan` does it again
# under AddressSanitizer and UndefinedBehaviorSanitizer. `make fuzz` builds
# the fuzz harnesses with clang and runs each FUZZ_SECONDS (default 60).
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEPS = g++ cmake make libgtest-dev time
FUZZ_DEPS = clang libclang-rt-dev

.PHONY: all deps build test asan fuzz demo bench clean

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

fuzz:
	@bash .ci/deps $(DEPS) $(FUZZ_DEPS)
	@bash fuzz/run.sh

demo: build
	@bash examples/demo.sh $(BUILD)/bin

bench: build
	@bash .ci/deps time
	@bash bench/bench.sh $(BUILD)/bin

clean:
	rm -rf $(BUILD) $(BUILD)-asan build-fuzz
