# Entry points; see README.md. CMake does the building underneath.
BUILD ?= build
JOBS ?= $(shell nproc)
# Wine workers of the Wine tests: each its own prefix, display and wineserver.
WINE_WORKERS ?= $(JOBS)
# Under make -j (make test) the builds share make's jobs; alone, each takes $(JOBS).
BUILD_JOBS = $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS))
NATIVE := $(BUILD)/native
CROSS := $(BUILD)/cross
export WINEPREFIX := $(abspath $(BUILD))/wine

.PHONY: all deps build native cross test test-native test-wine check demo try bench fuzz dist clean

all: build

deps:
	@tools/deps

$(NATIVE)/CMakeCache.txt:
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Debug

$(CROSS)/CMakeCache.txt:
	cmake -S . -B $(CROSS) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

native: deps $(NATIVE)/CMakeCache.txt
	+cmake --build $(NATIVE) $(BUILD_JOBS)

cross: deps $(CROSS)/CMakeCache.txt
	+cmake --build $(CROSS) $(BUILD_JOBS)

build: native cross

test-native: native
	ctest --test-dir $(NATIVE) -j $(JOBS) --output-on-failure

# Each Wine test in a worker of its own while it runs (tools/wine-session);
# the fault matrix's tests are the longest and start first.
test-wine: cross wine-workers
	tools/wine-session --workers $(WINE_WORKERS) ctest --test-dir $(CROSS) -j $(WINE_WORKERS) --output-on-failure

# The workers' prefixes are made (once) while the trees build.
.PHONY: wine-workers
wine-workers: deps
	tools/wine-session --workers $(WINE_WORKERS) true

check: cross
	/usr/bin/python3 tools/pecheck.py $(CROSS)/app/bin $$(cat $(CROSS)/version.txt)

# The stages that use trees of their own run at the same time and share
# $(JOBS) jobs; the output of each test stage comes whole when it ends.
test: deps
	+@$(MAKE) --no-print-directory -j $(JOBS) --output-sync=target test-stages
	@echo "make test: every stage passed"

# The fuzz and valgrind trees build once the cross tree is built: the Wine
# tests that follow it are the longest stage.
.PHONY: test-stages test-late-stages
test-stages: check format-check test-native test-wine test-late-stages test-dist
test-late-stages: | cross
	+@$(MAKE) --no-print-directory fuzz-smoke valgrind

# The packages as an administrator uses them: make dist, then install, update and
# remove under Wine in a prefix and session of their own, and the zip (tests/dist).
# The simulated CAD it installs into is the cross build's host; make dist runs
# after that build, never beside it in the same tree.
.PHONY: test-dist
test-dist: cross
	$(MAKE) --no-print-directory dist
	/usr/bin/python3 tests/dist/test_packages.py dist $(CROSS)

# Only what the demo runs: the module and the host (the DXF converter is a script).
demo: deps $(CROSS)/CMakeCache.txt
	cmake --build $(CROSS) -j $(JOBS) --target Vortane VekLib vekhost
	tools/demo $(CROSS) out

# The release packages (docs/ko/사용설명서.md): dist/Vortane-VERSION-x64.msi, the zip of
# the same layout and SHA256SUMS; VERSION is the project's (CMakeLists.txt).
dist: deps $(CROSS)/CMakeCache.txt
	cmake --build $(CROSS) -j $(JOBS) --target Vortane
	/usr/bin/python3 tools/dist/make_dist.py $(CROSS) dist

# The user guide's pictures of the three dialogs, shot anew (after a change to the dialogs).
.PHONY: guide-pictures
guide-pictures: deps $(CROSS)/CMakeCache.txt
	tools/guide-pictures $(CROSS)

# The module on a DXF drawing of your own: make try DXF=plate.dxf [CODES="--code HOLES=404 ..."]
try: deps $(CROSS)/CMakeCache.txt
	@[ -n "$(DXF)" ] || { echo 'usage: make try DXF=plate.dxf [CODES="--code LAYER=CODE --code D1-D2=CODE ..."]' >&2; exit 2; }
	cmake --build $(CROSS) -j $(JOBS) --target Vortane VekLib vekhost
	tools/try $(CROSS) out/try "$(DXF)" $(CODES)

# Benchmarks in $(BUILD)/bench (native Release, no sanitizers) and the Wine
# run of the real DLL; prints one table (see bench/README.md).
bench: cross
	tools/bench $(BUILD)

# libFuzzer targets in $(BUILD)/fuzz (clang, ASan + UBSan), each for a fixed time.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 4
.PHONY: fuzz-smoke valgrind
fuzz: deps
	+tools/fuzz $(BUILD) $(FUZZ_SECONDS)

fuzz-smoke: deps
	+tools/fuzz --smoke $(BUILD) $(FUZZ_SMOKE_SECONDS)

# The native end-to-end tests under valgrind, in $(BUILD)/valgrind (no sanitizers).
VALGRIND_RUN := valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect,possible \
    --suppressions=tools/valgrind.supp
valgrind: deps
	cmake -S . -B $(BUILD)/valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORTANE_SANITIZE=OFF >/dev/null
	+cmake --build $(BUILD)/valgrind $(BUILD_JOBS) --target plugin_tests vekhost_native
	$(VALGRIND_RUN) $(BUILD)/valgrind/tests/plugin_tests --gtest_brief=1
	mkdir -p $(BUILD)/valgrind/vek_ap && cp samples/Vortane1.txt samples/Vortane2.txt $(BUILD)/valgrind/vek_ap/
	@set -e; for drawing in samples/*.json; do \
	    echo "valgrind: vekhost_native $$drawing"; \
	    $(VALGRIND_RUN) $(BUILD)/valgrind/tests/vekhost_native $$drawing --run "start; pick all; confirm" \
	        > $(BUILD)/valgrind/run.log; \
	    grep -q '^message: -\.' $(BUILD)/valgrind/run.log || { cat $(BUILD)/valgrind/run.log; exit 1; }; \
	done

# Writes the golden host-call traces in tests/golden anew, after an intended
# change to the module's calls (see tests/golden/README.md).
.PHONY: golden
golden: native
	VORTANE_REGENERATE_GOLDEN=1 $(NATIVE)/tests/plugin_tests --gtest_filter='GoldenTraceTest.*' --gtest_brief=1

# Every tracked C++ file as the checked-in .clang-format lays it out.
.PHONY: format format-check
format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf $(BUILD) out dist
