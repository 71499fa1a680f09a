# Vorn: make run | make test | make build | make e2e | make bench | make install | make package
BUILD_DIR ?= build
# the native tests' build: the libraries again with sanitizers (the CMake preset `sanitize`)
SANITIZE_DIR := $(BUILD_DIR)/sanitize
# the framework's and the terminals' tests under ThreadSanitizer (the CMake preset `thread`)
THREAD_DIR := $(BUILD_DIR)/thread
UI_DIR := apps/desktop/ui
JOBS ?= $(shell nproc)
# WERROR=ON stops the build at the first compiler warning (CI sets it)
WERROR ?= OFF
# make install: where the program goes; DESTDIR stages it elsewhere (for packaging)
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps test-deps ui build test-build run test unit e2e bench install uninstall package format \
  check-format lint clean

all: build

# What the program's build needs; test-deps adds the test tools and the end-to-end test packages.
deps:
	@scripts/install-deps

test-deps: deps
	@scripts/install-deps --tests

# The web build runs again only when a file it reads changed: a digest of every file of the web
# application outside node_modules (sources, tests it type-checks, package files, configuration) and of
# desk's page scripts, which its type check covers too, against the one of the last build. npm ci empties
# node_modules, and so the stamp, whenever the packages change.
WEB_STAMP := $(UI_DIR)/node_modules/.web-inputs
ui: deps
	@if [ -f $(UI_DIR)/package.json ]; then \
	  inputs=$$(cd $(UI_DIR) && { find . -path ./node_modules -prune -o -type f -print0; \
	      find ../native/desk/src/web -maxdepth 1 \( -name '*.js' -o -name '*.ts' -o -name tsconfig.json \) \
	      -print0; } | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum); \
	  if [ -f apps/desktop/dist/index.html ] && [ "$$inputs" = "$$(cat $(WEB_STAMP) 2>/dev/null)" ]; then \
	    echo "web application unchanged since its last build"; \
	  else \
	    rm -f $(WEB_STAMP) && (cd $(UI_DIR) && npm run --silent build) && echo "$$inputs" >$(WEB_STAMP); \
	  fi; \
	fi

# The program alone, plain, in $(BUILD_DIR).
build: ui
	@cmake --preset default -B $(BUILD_DIR) -DVORN_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The native tests in $(SANITIZE_DIR), on the libraries built again with AddressSanitizer and UBSan, and
# the framework's and the terminals' tests in $(THREAD_DIR) under ThreadSanitizer; they start the
# program of $(BUILD_DIR) and the plain helpers the framework's tests start, built there beside it.
test-build: build test-deps
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target desk_later_launch desk_instance_contender
	@cmake --preset sanitize -B $(SANITIZE_DIR) -DVORN_WERROR=$(WERROR) \
	  -DVORN_PROGRAM_DIR=$(abspath $(BUILD_DIR))/bin >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cmake --preset thread -B $(THREAD_DIR) -DVORN_WERROR=$(WERROR) \
	  -DVORN_PROGRAM_DIR=$(abspath $(BUILD_DIR))/bin >/dev/null
	@cmake --build $(THREAD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/vorn

test: test-build
	@BUILD_DIR=$(BUILD_DIR) scripts/run-tests all

unit: test-build
	@BUILD_DIR=$(BUILD_DIR) scripts/run-tests unit

e2e: build test-deps
	@BUILD_DIR=$(BUILD_DIR) scripts/run-tests e2e

bench: build test-deps
	@if [ -x bench/run ]; then BUILD_DIR=$(BUILD_DIR) bench/run; else echo "no benchmarks yet"; fi

# The package's layout, with the program stripped.
install: build
	@DESTDIR="$(DESTDIR)" scripts/install $(BUILD_DIR) "$(PREFIX)"

uninstall: build
	@DESTDIR="$(DESTDIR)" scripts/uninstall $(BUILD_DIR) "$(PREFIX)"

# build/vorn_<version>_amd64.deb
package: build
	@cd $(BUILD_DIR) && cpack

# clang-format for C++, Prettier for the web application, the end-to-end tests and the benchmarks;
# check-format (CI) changes nothing and fails on the first file that differs, then runs the lint.
CXX_FILES := git ls-files -z '*.cpp' '*.h'
WEB_FILES := git ls-files -z '*.ts' '*.tsx' '*.css' '*.mjs' '*.js'
PRETTIER := $(UI_DIR)/node_modules/.bin/prettier
format: test-deps
	@$(CXX_FILES) | xargs -0 clang-format -i
	@$(WEB_FILES) | xargs -0 $(PRETTIER) --write --log-level warn

check-format: test-deps
	@$(CXX_FILES) | xargs -0 clang-format --dry-run -Werror
	@$(WEB_FILES) | xargs -0 $(PRETTIER) --check --log-level warn
	@$(MAKE) --no-print-directory lint

# ESLint with the React hooks' rules over the web application (apps/desktop/ui/eslint.config.js).
lint: deps
	@cd $(UI_DIR) && npm run --silent lint

clean:
	rm -rf $(BUILD_DIR) apps/desktop/dist
