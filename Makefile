# Entry points for people and CI. Everything installs what it needs first.
BUILD ?= build
JOBS ?= 2
CMAKE_FLAGS ?=

.PHONY: all deps build demo test clean bench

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
