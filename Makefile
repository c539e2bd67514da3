# Entry points for people and CI. Everything installs what it needs first.
BUILD ?= build
JOBS ?= 2
# Unity batches compile a fresh tree in about two thirds of the time; UNITY=OFF
# compiles source by source (faster rebuilds after a change to one file).
UNITY ?= ON
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
BENCH_MODES ?= C F B
BENCH_TIME_LIMIT ?= 60
BENCH_ARGS ?=
BENCH_OPTIONS ?=
BENCH_MICRO_ARGS ?=
PREFIX ?= /usr/local

.PHONY: all deps build demo test clean bench bench-plot bench-mcc-plot bench-micro fuzz fuzz-campaign install

all: build

deps:
	bash scripts/install-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_UNITY_BUILD=$(UNITY) $(CMAKE_FLAGS)

# Everything: the programs, their manual pages and every test.
build: deps
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON -DCMAKE_UNITY_BUILD=$(UNITY) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Only what the demo runs: the kestrel program.
demo: deps
	cmake -S . -B $(BUILD) -DCMAKE_UNITY_BUILD=$(UNITY) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target kestrel
	bash scripts/demo.sh $(BUILD)/kestrel

test: build
	bash scripts/run-tests.sh $(BUILD)

# kestrel, kestrel-check and their manual pages under PREFIX.
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_UNITY_BUILD=$(UNITY) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target kestrel kestrel-check man
	cmake --install $(BUILD) --prefix $(PREFIX)

# The benchmark suite (scripts/bench.sh -h): every generated family and
# shared model in modes BENCH_MODES, BENCH_TIME_LIMIT wall seconds per run;
# BENCH_ARGS passes more options, e.g. BENCH_ARGS=--quick; BENCH_OPTIONS adds
# kestrel options to every run, e.g. BENCH_OPTIONS="--relax off".
bench: deps
	cmake -S . -B $(BUILD) -DCMAKE_UNITY_BUILD=$(UNITY) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target kestrel
	BENCH_MODES="$(BENCH_MODES)" BENCH_TIME_LIMIT=$(BENCH_TIME_LIMIT) BENCH_OPTIONS="$(BENCH_OPTIONS)" \
	  bash scripts/bench.sh --kestrel $(BUILD)/kestrel $(BENCH_ARGS)

# A cactus plot (models decided against wall time, log scale, one line per
# mode and CSV) of BENCH_PLOT_CSV into BENCH_PLOT_OUT. By default the newest
# CSV under bench/results; when there is none yet, kestrel is built and the
# quick benchmark (scripts/bench.sh --quick) runs first, with
# BENCH_PLOT_TIME_LIMIT seconds per run. Settings compared are given as
# LABEL=FILE.csv.
BENCH_PLOT_CSV ?=
BENCH_PLOT_OUT ?= bench/results/cactus.png
BENCH_PLOT_TIME_LIMIT ?= 10
bench-plot: deps
	$(if $(strip $(BENCH_PLOT_CSV) $(wildcard bench/results/bench-*.csv)),,\
	  cmake -S . -B $(BUILD) -DCMAKE_UNITY_BUILD=$(UNITY) $(CMAKE_FLAGS) && \
	  cmake --build $(BUILD) -j $(JOBS) --target kestrel)
	BENCH_MODES="$(BENCH_MODES)" BENCH_TIME_LIMIT=$(BENCH_PLOT_TIME_LIMIT) BENCH_OPTIONS="$(BENCH_OPTIONS)" \
	  python3 -B bench/cactus.py --kestrel $(BUILD)/kestrel --out $(BENCH_PLOT_OUT) $(BENCH_PLOT_CSV)

# The contest benchmark's answers (bench/mcc_bench.py writes the CSV) beside
# the 2025 tools' on the same questions, bars per examination, into
# BENCH_MCC_PLOT_OUT, and kestrel's answers against time into
# BENCH_MCC_CACTUS_OUT. By default the newest mcc-*.csv under bench/results.
BENCH_MCC_PLOT_CSV ?=
BENCH_MCC_PLOT_OUT ?= bench/results/mcc-answers.png
BENCH_MCC_CACTUS_OUT ?= bench/results/mcc-cactus.png
bench-mcc-plot: deps
	python3 -B bench/mcc_plot.py --out $(BENCH_MCC_PLOT_OUT) --cactus $(BENCH_MCC_CACTUS_OUT) $(BENCH_MCC_PLOT_CSV)

# The Google Benchmark micro-benchmarks of the hot structures.
bench-micro: deps
	cmake -S . -B $(BUILD) -DKESTREL_BENCH=ON -DCMAKE_UNITY_BUILD=$(UNITY) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target kestrel_bench
	$(BUILD)/bench/kestrel_bench $(BENCH_MICRO_ARGS)

clean:
	rm -rf $(BUILD)

# Runs every libFuzzer target for FUZZ_SECONDS seconds (clang build in build-fuzz).
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh build-fuzz

# A campaign: FUZZ_RUNS inputs (default one million) through every target.
FUZZ_RUNS ?= 1000000
fuzz-campaign: deps
	FUZZ_RUNS=$(FUZZ_RUNS) bash scripts/fuzz.sh build-fuzz
