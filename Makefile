# Two commands for a newcomer: `make run` and `make test`. Everything else
# here is what those two are made of.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# make run SCREENSHOTS=dir writes a PNG of every screen change into dir
SCREENSHOTS ?=
# make run APPS=2 starts a second app beside the first, with its own data
APPS ?= 1

.PHONY: all setup configure build test package run fuzz bench bench-video check-sanitizers format clean

all: build

setup:
	@scripts/setup

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: setup $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# make package: build/brizzolan_VERSION_ARCH.deb
package: build
	cmake --build $(BUILD_DIR) --target package

run: build
	@BUILD_DIR=$(BUILD_DIR) SCREENSHOTS=$(SCREENSHOTS) APPS=$(APPS) scripts/run

fuzz: setup
	scripts/fuzz

bench: build
	scripts/bench

# make bench-video MINUTES=10: memory of the player and of the app watching
# while the chat fills, for that long
MINUTES ?= 10
bench-video: build
	BUILD_DIR=$(BUILD_DIR) scripts/bench-video $(MINUTES)

# The suite under AddressSanitizer and UBSan, in build-asan; not part of test.
check-sanitizers: setup
	scripts/sanitize

format:
	find src tests devserver bench tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
