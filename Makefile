# make run [FILE=page.htm]   install what is missing, build, start the editor
# make test                  install what is missing, build, run every test, then fuzz each
#                            parser for a bounded time (a sanitizer build in build-asan)
# make test-asan             the whole suite built and run with AddressSanitizer and UBSan
# make soak                  the long campaigns: each fuzz target for ten minutes, 2,000 kills
#                            during saves, the full-disk campaign
# make install [PREFIX=/usr/local]  the program, its desktop entry, icon and manual page
# make package               a Debian package made by CPack (build/tagwright_*.deb)
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_SECONDS ?= 20
FILE ?=
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/scripts/ubsan.supp

.PHONY: all deps build run test test-asan fuzz soak bench install package clean

all: build

deps:
	@sh scripts/deps.sh

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: running Tagwright under xvfb-run (a virtual display)."; \
	  xvfb-run -a -s "-screen 0 1280x800x24" $(BUILD_DIR)/src/tagwright $(if $(FILE),"$(FILE)"); \
	else \
	  $(BUILD_DIR)/src/tagwright $(if $(FILE),"$(FILE)"); \
	fi

$(ASAN_DIR)/build.ninja:
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DTAGWRIGHT_SANITIZE=ON

test: build
	sh scripts/run-tests.sh $(BUILD_DIR)
	$(MAKE) fuzz

fuzz: deps $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR) --target fuzzers
	sh scripts/fuzz.sh $(ASAN_DIR) $(FUZZ_SECONDS)

test-asan: deps $(ASAN_DIR)/build.ninja
	cmake --build $(ASAN_DIR)
	$(SANITIZER_ENV) sh scripts/run-tests.sh $(ASAN_DIR)

soak: build
	$(MAKE) fuzz FUZZ_SECONDS=600
	cd $(BUILD_DIR) && TW_KILLS=2000 QT_QPA_PLATFORM=offscreen ./tests/campaign/campaign_tests

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build
	cd $(BUILD_DIR) && cpack -G DEB

bench: build
	@sh scripts/deps.sh bench
	cmake --build $(BUILD_DIR) --target benchmarks
	sh bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
