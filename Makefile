# The two entry points of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build run test bench soak clean

deps:
	./tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/hearts $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/hearts_bench

# The back end's soak against the local service with random failures; the
# test suite runs a short one.
SOAK_RUNS ?= 1000
soak: build
	HEARTS_SOAK_RUNS=$(SOAK_RUNS) ./$(BUILD)/tests/hearts_tests --gtest_filter='BackendSoakTest.*'

clean:
	rm -rf $(BUILD) build-san
