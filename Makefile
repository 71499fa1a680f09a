# Vorn: make run | make test | make build | make e2e | make bench
BUILD_DIR ?= build
UI_DIR := apps/desktop/ui
JOBS ?= $(shell nproc)
# WERROR=ON stops the build at the first compiler warning (CI sets it)
WERROR ?= OFF

.PHONY: all deps ui build run test unit e2e bench format clean

all: build

deps:
	@scripts/install-deps

ui: deps
	@if [ -f $(UI_DIR)/package.json ]; then cd $(UI_DIR) && npm run --silent build; fi

build: ui
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_WERROR=$(WERROR) >/dev/null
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

# clang-format for C++, Prettier for the web application, the end-to-end tests and the benchmarks
format: deps
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
	@git ls-files -z '*.ts' '*.tsx' '*.css' '*.mjs' '*.js' | xargs -0 $(UI_DIR)/node_modules/.bin/prettier --write --log-level warn

clean:
	rm -rf $(BUILD_DIR) apps/desktop/dist
