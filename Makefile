# The two commands of the README, and a few helpers.
#   make run [APP=pravex|rastrel|tarimetr|quillbox|huestep] [ARGS="..."]
#   make test
#   make package              Debian packages, one per program, in build-release/
#   make check-package        make package, then lintian and hardening-check on the packages
#   make install [PREFIX=...]  installs build/ (default prefix /usr/local)
BUILD      ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
PREFIX     ?= /usr/local
APP        ?= pravex
ARGS       ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_GEN  := -G Ninja

.PHONY: run test deps deps-build build build-asan package check-package install screenshots bench format clean

PROGRAM_NAMES := pravex rastrel tarimetr quillbox huestep
# Whoever is not root installs through sudo.
SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo "sudo ")

# The display and the program's name are checked before a build that takes minutes on a fresh
# machine. The hint installs what xvfb-run needs, which a fresh machine does not have.
run:
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	    echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are not set). Start it from a desktop session,"; \
	    echo "or on a virtual screen: $(SUDO)apt-get install -y --no-install-recommends xvfb xauth && xvfb-run -a make run"; \
	    exit 1; fi
	@case " $(PROGRAM_NAMES) " in *" $(APP) "*) ;; \
	    *) echo "make run: no program '$(APP)' (choose pravex, rastrel, tarimetr, quillbox or huestep)"; exit 1;; esac
	@$(MAKE) --no-print-directory deps-build build
	$(BUILD)/bin/$(APP) $(ARGS)

# The end-to-end runs drive real windows under a private X server each; they must pass first time.
test: deps build build-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L core
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(BUILD) && ctest --output-on-failure -L e2e

deps:
	@scripts/install-deps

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

# Only the installed programs are built (no tests, no benchmarks); dpkg-shlibdeps finds the dependencies.
# Debian's hardening flags from dpkg-buildflags: stack protector, fortified functions, full RELRO
# (PIE is the compiler's default). The debug symbols go into separate -dbgsym packages.
package: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
package: deps-build
	cmake -S . -B $(RELEASE_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=OFF \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	    -DCMAKE_C_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target installables
	rm -f $(RELEASE_BUILD)/*.deb $(RELEASE_BUILD)/*.ddeb
	cd $(RELEASE_BUILD) && cpack -G DEB
	@ls -1 $(RELEASE_BUILD)/*.deb

check-package: deps package
	tests/install/check-packages.sh $(RELEASE_BUILD)/*.deb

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
