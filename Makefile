# Vorn: make run | make test | make build | make e2e | make bench
BUILD_DIR ?= build
UI_DIR := apps/desktop/ui
JOBS ?= $(shell nproc)

.PHONY: all deps ui build run test unit e2e bench clean

all: build

deps:
	@scripts/install-deps

ui: deps
	@if [ -f $(UI_DIR)/package.json ]; then cd $(UI_DIR) && npm run --silent build; fi

build: ui
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/vorn

test: build
	@BUILD_DIR=$(BUILD_DIR) scripts/run-tests all

unit: build
	@BUILD_DIR=$(BUILD_DIR) scripts/run-tests unit

e2e: build
	@BUILD_DIR=$(BUILD_DIR) scripts/run-tests e2e

bench: build
	@if [ -x bench/run ]; then BUILD_DIR=$(BUILD_DIR) bench/run; else echo "no benchmarks yet"; fi

clean:
	rm -rf $(BUILD_DIR) apps/desktop/dist
