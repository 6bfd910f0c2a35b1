# The two commands of the README, and a few helpers.
#   make run [APP=pravex|rastrel|tarimetr|quillbox|huestep] [ARGS="..."]
#   make test
#   make package              Debian packages (debian/), one per program and its -dbgsym, in build-release/
#   make check-package        make package, then lintian and hardening-check on the packages
#   make check-reproducible   two package builds in different folders give the same files
#   make install [PREFIX=...]  installs build/ (default prefix /usr/local)
BUILD      ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
PREFIX     ?= /usr/local
APP        ?= pravex
ARGS       ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := -G Ninja

.PHONY: run test deps deps-build deps-package build build-asan package check-package check-reproducible install \
	screenshots bench format clean

PROGRAM_NAMES := pravex rastrel tarimetr quillbox huestep
# The display and the program's name are checked before the build. The hint installs what
# xvfb-run needs where it is missing: as root directly, else through sudo where there is one, else
# it asks for root (a bare machine has no sudo). Only the program and its CLI are built.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	    echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are not set). Start it from a desktop session,"; \
	    echo "or on a virtual screen:"; \
	    again="xvfb-run -a make run APP=$(APP)"; \
	    install="apt-get install -y --no-install-recommends xvfb xauth"; \
	    if command -v xvfb-run >/dev/null && command -v xauth >/dev/null; then echo "  $$again"; \
	    elif [ "$$(id -u)" -eq 0 ]; then echo "  $$install && $$again"; \
	    elif command -v sudo >/dev/null; then echo "  sudo $$install && $$again"; \
	    else echo "  su -c '$$install'    (as root: this user has no sudo)"; echo "  $$again"; fi; \
	    exit 1; fi
	@case " $(PROGRAM_NAMES) " in *" $(APP) "*) ;; \
	    *) echo "make run: no program '$(APP)' (choose pravex, rastrel, tarimetr, quillbox or huestep)"; exit 1;; esac
	@$(MAKE) --no-print-directory deps-build $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target run_$(APP)
	$(BUILD)/bin/$(APP) $(ARGS)

# The end-to-end runs drive real windows under a private X server each; they must pass first time.
test: deps build build-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L core
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(BUILD) && ctest --output-on-failure -L e2e

deps:
	@scripts/install-deps

deps-package:
	@scripts/install-deps --package

deps-build:
	@scripts/install-deps --build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) $(CMAKE_GEN)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCORE_ONLY=ON -DSANITIZE=ON -DBUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The packages of debian/ (dpkg-buildpackage) built from a copy of this tree in $(RELEASE_BUILD)/src,
# with the .deb files (the -dbgsym packages too) left in $(RELEASE_BUILD). `make test` has run the tests, so the
# package build skips them unless DEB_BUILD_OPTIONS says otherwise.
package: deps-package
	DEB_BUILD_OPTIONS="$${DEB_BUILD_OPTIONS-nocheck}" packaging/build-debs $(RELEASE_BUILD) $(JOBS)

check-package: deps package
	tests/install/check-packages.sh $(RELEASE_BUILD)/*.deb

# Two package builds, in folders of different names and depths and in different time zones,
# without ccache: every file must come out byte for byte the same.
check-reproducible: deps-package
	CCACHE_DISABLE=1 DEB_BUILD_OPTIONS="$${DEB_BUILD_OPTIONS-nocheck}" \
	    tests/install/check-reproducible.sh $(RELEASE_BUILD)/reproducible $(JOBS)

install: deps-build build
	cmake --install $(BUILD) --prefix $(PREFIX)

screenshots: deps build
	cd $(BUILD) && ctest --output-on-failure -R "_e2e$$|_shots$$"
	@echo "screenshots in $(BUILD)/screenshots"

bench: deps build
	@for b in $(BUILD)/bin/*-bench; do [ -x "$$b" ] && "$$b"; done

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD)
