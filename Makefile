# Entry points; see README.md. CMake does the building underneath.
BUILD ?= build
JOBS ?= $(shell nproc)
NATIVE := $(BUILD)/native
CROSS := $(BUILD)/cross
export WINEPREFIX := $(abspath $(BUILD))/wine

.PHONY: all deps build native cross test test-native test-wine check demo bench fuzz clean

all: build

deps:
	@tools/deps

$(NATIVE)/CMakeCache.txt:
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug

$(CROSS)/CMakeCache.txt:
	cmake -S . -B $(CROSS) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

native: deps $(NATIVE)/CMakeCache.txt
	cmake --build $(NATIVE) -j $(JOBS)

cross: deps $(CROSS)/CMakeCache.txt
	cmake --build $(CROSS) -j $(JOBS)

build: native cross

test-native: native
	ctest --test-dir $(NATIVE) -j $(JOBS) --output-on-failure

test-wine: cross
	tools/wine-session ctest --test-dir $(CROSS) -j $(JOBS) --output-on-failure

check: cross
	/usr/bin/python3 tools/pecheck.py $(CROSS)/app/bin

test: build check test-native test-wine

demo: cross
	tools/demo $(CROSS) out

clean:
	rm -rf $(BUILD) out
