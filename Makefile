# Entry points for people and CI. Everything installs what it needs first.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60

.PHONY: all deps build demo test clean bench fuzz

all: build

deps:
	bash scripts/install-deps.sh

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	bash scripts/demo.sh $(BUILD)/kestrel

test: build
	bash scripts/run-tests.sh $(BUILD)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target kestrel_bench
	$(BUILD)/bench/kestrel_bench

clean:
	rm -rf $(BUILD)

# Runs every libFuzzer target for FUZZ_SECONDS seconds (clang build in build-fuzz).
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh build-fuzz
