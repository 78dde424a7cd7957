# SPDX-License-Identifier: GPL-3.0-or-later
# The user's door: `make run` and `make test` do all the set-up, installing the Debian
# packages they need first (scripts/setup-deps, scripts/packages).
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
DEB_BUILD ?= build-deb
FUZZ_SECONDS ?= 20
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
CMAKE_FLAGS ?=

.PHONY: all configure build run demo-reset test asan install bench fuzz deb clean

# $(call setup,TARGET,DIR): the packages TARGET needs, checked once (a stamp in DIR).
setup = @scripts/setup-deps --stamps $(2)/.setup-deps $(1)
# $(call configure,TARGET,DIR,ARGUMENTS): DIR configured when it has none yet, and again
# once packages were installed for TARGET, so that what was missing (GoogleTest, python3)
# is looked for again.
configure_once = @if [ ! -f $(2)/CMakeCache.txt ] || [ $(2)/.setup-deps/$(1) -nt $(2)/CMakeCache.txt ]; then \
	  cmake -S . -B $(2) $(3) && touch $(2)/CMakeCache.txt; fi
DEFAULT_ARGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

all: build

configure:
	$(call setup,run,$(BUILD))
	$(call configure_once,run,$(BUILD),$(DEFAULT_ARGS))

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only kestrel and the demo folder are built. The socket holds the demo chip of the chip
# type in the folder's KESTREL.CFG. kestrel runs last and by itself: what it leaves on the
# screen at the end stays in view.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kestrel demo_folder
	@cd $(BUILD)/demo && socket=$$(../share/demo_chips socket .) && \
	  ../kestrel/kestrel --card=emu --socket=$$socket

# The demo chips as shipped again; the demo folder's KESTREL.CFG stays as it is.
demo-reset: configure
	@cmake --build $(BUILD) --target demo_reset > /dev/null
	@echo "the demo chips in $(BUILD)/demo are as shipped"

test:
	$(call setup,test,$(BUILD))
	$(call configure_once,test,$(BUILD),$(DEFAULT_ARGS))
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

asan:
	$(call setup,asan,$(ASAN_BUILD))
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQ19_SANITIZE=ON -DQ19_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --no-tests=error -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench:
	$(call setup,bench,$(BENCH_BUILD))
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQ19_BENCH=ON -DQ19_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake --build $(BENCH_BUILD) --target run_bench

fuzz:
	$(call setup,fuzz,$(FUZZ_BUILD))
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ19_FUZZ=ON -DQ19_TESTS=OFF -DQ19_FUZZ_SECONDS=$(FUZZ_SECONDS) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	cmake --build $(FUZZ_BUILD) --target run_fuzz

# The Debian package of the programs, their manual pages and KESTREL.CFG, built with
# Debian's hardening flags and checked by lintian.
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb:
	$(call setup,deb,$(DEB_BUILD))
	CXXFLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DQ19_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	lintian --fail-on error,warning $(DEB_BUILD)/q19_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(DEB_BUILD)
