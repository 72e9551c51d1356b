# Thin wrapper around CMake.
#   make, make run   the program alone (needs a C++20 compiler, CMake and make)
#   make test        the tests, installing what they need first (scripts/deps.sh);
#                    a summary, the full output in $(BUILD)/test.log
#   make bench       the benchmarks;  make fuzz  the fuzz targets;  make soak  tmux sessions
#   make figures     each headline figure against its goal, one line each, and which fall
#                    short (scripts/figures.sh, about 8 minutes once built; exit status 0
#                    unless a figure could not be measured)
#   make install     an optimized, stripped program and its manual page under PREFIX
#   make longest     the longest functions of the sources and the tests (scripts/longest_functions.py)
#   make fuzz-coverage  the lines and branches the fuzz targets' seeds and findings reach
#                    (fuzz/coverage.sh, in a build folder of its own)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# `make install` builds in a folder of its own, so that the developers'
# build keeps its debug information.
RELEASE_BUILD ?= build-release
# `make fuzz`: clang++ with libFuzzer and the sanitizers, in a build folder of its own.
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME ?= 60
FUZZ_COVERAGE_BUILD ?= build-fuzz-coverage
# `make soak`: sessions of the real program in tmux.
SOAK_SESSIONS ?= 200
# `make figures`: the program and the benchmarks in a build folder of their
# own, the fuzz targets in FUZZ_BUILD.
FIGURES_BUILD ?= build-figures

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all build run test bench clean install fuzz soak figures longest fuzz-coverage

all: build

$(BUILD)/CMakeCache.txt:
	$(CONFIGURE)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target quelbix -j $(JOBS)

# The program's own ends (choice 5, F1 option 3: status 0; Ctrl+C: 130) are
# no failure of make's; any other status is passed on.
run: build
	@./$(BUILD)/quelbix || { status=$$?; [ $$status -eq 130 ] || exit $$status; }

# CMake is configured when the build folder has no tests yet (never
# configured, or configured before GoogleTest was there) and after deps.sh
# installed something, so that CMake finds what came in; otherwise the
# build folder's own checks suffice. scripts/test.sh keeps what the build
# and CTest print in $(BUILD)/test.log and shows errors, warnings, the
# failed tests' output and a summary.
test:
	@installed=$$(scripts/deps.sh tests) || exit 1; \
	if [ -n "$$installed" ]; then echo "$$installed"; fi; \
	if [ -n "$$installed" ] || [ ! -f $(BUILD)/CTestTestfile.cmake ]; then \
	  scripts/test.sh $(BUILD) $(JOBS) $(CONFIGURE); \
	else \
	  scripts/test.sh $(BUILD) $(JOBS); \
	fi

bench:
	scripts/deps.sh bench
	$(CONFIGURE)
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

install:
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUELBIX_TESTS=OFF -DQUELBIX_BENCH=OFF
	cmake --build $(RELEASE_BUILD) --target quelbix -j $(JOBS)
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX) --strip

fuzz:
	scripts/deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUELBIX_FUZZ=ON -DQUELBIX_TESTS=OFF -DQUELBIX_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_TIME)

fuzz-coverage:
	scripts/deps.sh fuzz
	fuzz/coverage.sh $(FUZZ_COVERAGE_BUILD) $(FUZZ_BUILD)

longest:
	scripts/longest_functions.py src tests --most 15

# The soak takes the program's texts from quelbix_texts, built beside it.
soak: $(BUILD)/CMakeCache.txt
	scripts/deps.sh tests
	cmake --build $(BUILD) --target quelbix quelbix_texts -j $(JOBS)
	scripts/soak.sh $(BUILD)/quelbix $(SOAK_SESSIONS)

figures:
	scripts/deps.sh figures
	scripts/deps.sh fuzz
	FIGURES_BUILD=$(FIGURES_BUILD) FUZZ_BUILD=$(FUZZ_BUILD) JOBS=$(JOBS) scripts/figures.sh

# Every build folder the Makefile and .ci/run make.
clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD) $(FUZZ_COVERAGE_BUILD) $(FIGURES_BUILD) build-asan build-tsan build-aarch64 build-libcxx
