# QuorXPS: set-up, build and test entry points.
#   make deps        install the Debian packages the build and tests need (idempotent)
#   make tools-deps  install the packages of the data and reference scripts
#   make test        deps, tools-deps, the release build (program, desktop tests,
#                    benchmarks) and its tests, then the unit tests, built once
#                    under ASan+UBSan without debug information (the libraries at
#                    -O1 and shared, the test sources at -O0)
#   make bench       build and run the benchmarks, and time the start-up (hyperfine);
#                    installs fityk, the fit baseline of bench/headline.py
#   make build       configure and build the release (with debug info)
#   make run         deps, build the program and open it on examples/SiO2-on-Si.vms
#                    (make run FILE=path/to/file.vms opens another)
#   make examples    write the synthetic example files of examples/ again
#   make install     build and install into PREFIX (default /usr/local), under DESTDIR when set;
#                    asks sudo for a folder that is not writable
#   make package     build the Debian package $(BUILD)/quorxps_<version>_<arch>.deb (CPack)
#   make check-install  install into a staging folder and check the installed tree
#                    (desktop entry, VAMAS file type, the program on a private home),
#                    and check the Debian package with lintian
#   make mutate LAYER=numerics COUNT=10 SEED=1  a mutation run on one layer's sources (not in CI;
#                    tests/tools/mutate.py --list-layers names the layers; SITES=file runs recorded sites again;
#                    EQUIVALENTS=file leaves the sites judged equivalent out of the score)
#   make fuzz        build the libFuzzer targets with clang and run each for FUZZ_TIME seconds (not in CI);
#                    FUZZ_TARGETS="InputFilter Sims" runs only those
# With CI=true in the environment, compiler warnings are errors.

JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
# The version the build gives the program and the package.
VERSION := $(shell sed -n 's/^project(QuorXPS .*VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
BUILD  ?= build/release
ASAN   ?= build/asan
FUZZ   ?= build/fuzz
FUZZ_TIME ?= 300
CMAKE_FLAGS ?=

# Packages the build and the tests need.
DEB_PACKAGES := cmake ninja-build g++ pkg-config ccache locales \
                libgtest-dev libgmock-dev googletest libbenchmark-dev \
                libeigen3-dev qt6-base-dev qt6-svg-dev libgl-dev fonts-liberation fonts-dejavu-core \
                libxy-bin libxy-dev r-base-core hyperfine poppler-utils \
                desktop-file-utils shared-mime-info xdg-utils libfile-mimeinfo-perl
# Packages of the scripts that generate shipped data and test reference values
# (data/, tests/tools/); `make tools-deps` installs them.
TOOL_PACKAGES := python3-numpy python3-scipy python3-xraylib python3-periodictable librsvg2-bin
# What CPack's Debian generator runs (dpkg-shlibdeps, file), and lintian,
# which checks the package; `make package` installs them.
PACKAGE_PACKAGES := dpkg-dev file lintian
# The baselines the benchmarks compare with (bench/headline.py's fit row).
BENCH_PACKAGES := fityk
# The compiler and libFuzzer runtime of `make fuzz`.
FUZZ_PACKAGES := clang libclang-rt-dev

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run deps tools-deps build build-asan test test-desktop test-asan run-desktop-tests run-unit-tests bench fuzz clean examples \
        build-program install package check-install mutate

define install_missing
	@missing=""; \
	for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing >/dev/null || exit 1; \
	fi
endef

tools-deps:
	$(call install_missing,$(TOOL_PACKAGES))

deps:
	$(call install_missing,$(DEB_PACKAGES))
	@# A comma-decimal locale, so the tests can prove number text ignores the process locale.
	@if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$$'; then \
	  echo "Generating locale de_DE.UTF-8"; \
	  $(SUDO) sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen && \
	  (grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $(SUDO) tee -a /etc/locale.gen >/dev/null) && \
	  $(SUDO) locale-gen >/dev/null || exit 1; \
	fi

# The release build makes the program, the desktop tests and the benchmarks,
# with line tables and function names as debug information (backtraces and
# profiles, a quarter of the full information's size to write and link);
# the unit tests are built once, by the sanitizer build.
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORXPS_UNIT_TESTS=OFF \
	      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" $(CMAKE_FLAGS)

# The sanitizer build links its many test programs against shared layer
# libraries, and takes the Eigen oracle (not code under test) from the release
# build when that has built it (`make test` builds the release first).
ORACLE_ARCHIVE = $(wildcard $(abspath $(BUILD))/libquorxps_eigen_oracle.a)
$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORXPS_SANITIZE=ON \
	      -DQUORXPS_BUILD_BENCH=OFF -DQUORXPS_DESKTOP=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1" \
	      -DQUORXPS_TEST_SOURCE_OPTIONS=-O0 -DQUORXPS_SHARED_LIBS=ON \
	      $(if $(ORACLE_ARCHIVE),-DQUORXPS_EIGEN_ORACLE_ARCHIVE=$(ORACLE_ARCHIVE)) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# What `make install` and `make package` install: the program and its print module.
build-program: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target quorxps quorxps_print

build-asan: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)

run-desktop-tests:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run-unit-tests:
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -LE desktop

test-desktop: build
	$(MAKE) run-desktop-tests

test-asan: build-asan
	$(MAKE) run-unit-tests

# tools-deps first: the shipped-library generator check runs in the unit tests.
test: tools-deps test-desktop check-install test-asan

# The installed tree: the program finds its data and print module from its own
# folder, so any PREFIX works. Without write access to the destination the
# installing step (only) runs through sudo.
PREFIX ?= /usr/local
install: build-program
	@dest="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$dest" ]; do dest=$$(dirname "$$dest"); done; \
	sudo=""; [ -w "$$dest" ] || sudo="$(SUDO)"; \
	echo "cmake --install $(BUILD) --prefix $(PREFIX)$(if $(DESTDIR), (DESTDIR=$(DESTDIR)))"; \
	$$sudo env DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build-program
	$(call install_missing,$(PACKAGE_PACKAGES))
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/quorxps_$(VERSION)_*.deb

check-install: package
	.ci/check_install.sh $(BUILD)
	lintian --fail-on error,warning $(BUILD)/quorxps_$(VERSION)_*.deb

bench: build
	$(call install_missing,$(BENCH_PACKAGES))
	@set -e; for b in $(BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; [ "$${b##*/}" = bench_minimal_qt_window ] && continue; \
	  echo "== $$b"; "$$b"; done
	bench/startup/startup_time.sh $(BUILD)

# The program on a file, its settings root the repository's data folder.
FILE ?= examples/SiO2-on-Si.vms
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target quorxps
	QUORXPS_DATA_DIR="$(CURDIR)/data" $(BUILD)/quorxps "$(FILE)"

examples: build
	$(BUILD)/quorxps_make_examples examples

# Random one-line changes of a layer's sources, each built in both trees and
# run against the unit and desktop tests, one at a time; the trees are
# configured first when missing. RECORD=file keeps the judged sites;
# TESTS=regex runs only the ctest entries it matches; EQUIVALENTS=file names
# the sites judged equivalent.
LAYER ?= all
COUNT ?= 10
SEED  ?= 1
MUTATE_JOBS ?= 3
mutate: $(BUILD)/build.ninja $(ASAN)/build.ninja
	/usr/bin/python3 tests/tools/mutate.py --asan $(ASAN) --release $(BUILD) --jobs $(MUTATE_JOBS) \
	  $(if $(SITES),--sites $(SITES),--layer $(LAYER) --count $(COUNT) --seed $(SEED)) $(if $(RECORD),--record $(RECORD)) $(if $(TESTS),--tests '$(TESTS)') \
	  $(if $(EQUIVALENTS),--equivalents $(EQUIVALENTS))

# Each fuzz_<name> runs on its corpus (kept under $(FUZZ)) seeded from
# fuzz/seeds/<name> (an empty corpus where there are no seeds). Every target
# runs, also after one has failed; the run fails at the end when any did,
# and names them. FUZZ_TARGETS="A B" runs only those.
FUZZ_TARGETS ?=
# The scratch files of the targets go to memory where it can hold them
# (the converters sync what they write).
FUZZ_TMPDIR ?= $(shell [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo /tmp)
fuzz: deps
	$(call install_missing,$(FUZZ_PACKAGES))
	cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	      -DQUORXPS_FUZZ=ON -DQUORXPS_BUILD_TESTS=OFF -DQUORXPS_BUILD_BENCH=OFF -DQUORXPS_DESKTOP=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ) -j $(JOBS)
	@failed=""; for f in $(FUZZ)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$${f##*/fuzz_}; \
	  if [ -n "$(FUZZ_TARGETS)" ] && ! echo " $(FUZZ_TARGETS) " | grep -q " $$name "; then continue; fi; \
	  mkdir -p $(FUZZ)/corpus/$$name $(FUZZ)/artifacts/$$name; echo "== $$f ($(FUZZ_TIME) s)"; \
	  seeds=""; [ -d fuzz/seeds/$$name ] && seeds=fuzz/seeds/$$name; \
	  TMPDIR=$(FUZZ_TMPDIR) "$$f" -max_total_time=$(FUZZ_TIME) -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ)/artifacts/$$name/ $(FUZZ)/corpus/$$name $$seeds \
	    || failed="$$failed $$name"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz targets that failed:$$failed"; exit 1; fi

clean:
	rm -rf build
