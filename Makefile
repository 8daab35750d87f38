# make run [FILE=page.htm]   install what is missing, build, start the editor
# make test                  install what is missing, build, run every test
BUILD_DIR ?= build
FILE ?=

.PHONY: all deps build run test bench clean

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

test: build
	sh scripts/run-tests.sh $(BUILD_DIR)

bench: build
	cmake --build $(BUILD_DIR) --target benchmarks
	sh bench/run.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
