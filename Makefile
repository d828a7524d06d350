# The two entry points of the README. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build run test bench soak fuzz kill-test clean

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

# libFuzzer targets (clang), each run for FUZZ_SECONDS one after another.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DHEARTS_FUZZ=ON -DHEARTS_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	./fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The kill-at-random-moments tests of the save and of the pending back-end
# requests, 250 kills each.
kill-test: build
	HEARTS_KILL_RUNS=250 ./$(BUILD)/tests/hearts_tests --gtest_filter='SaveKillTest.*:PendingRequestsKillTest.*'

clean:
	rm -rf $(BUILD) build-san $(FUZZ_BUILD)
