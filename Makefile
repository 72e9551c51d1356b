# Thin wrapper around CMake: `make`, `make run`, `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# `make fuzz`: clang++ with libFuzzer and the sanitizers, in a build folder of its own.
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60
# `make soak`: sessions of the real program in tmux.
SOAK_SESSIONS ?= 200

.PHONY: all build run test bench clean install fuzz soak

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quelbix

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUELBIX_FUZZ=ON -DQUELBIX_TESTS=OFF -DQUELBIX_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TIME)

soak: build
	scripts/soak.sh $(BUILD)/quelbix $(SOAK_SESSIONS)

clean:
	rm -rf $(BUILD)
