# Corvel CRM desktop — everything is driven from here.
#   make run    install what is missing, build, start the local service with the demo
#               organization and open the desktop window (or serve the UI in a browser)
#   make test   the same set-up, then every test, ending with one summary line
#   make bench  the benchmarks (never part of `make test`)

SHELL := /bin/bash
MAKEFLAGS += --no-print-directory
BUILD_DIR := build
JOBS ?= $(shell nproc)
# Where the desktop build of the UI reaches the CRM service.
CRM_API_BASE_URL ?= http://127.0.0.1:8080
export CRM_API_BASE_URL

.PHONY: all bootstrap ui native build run test bench clean

all: build

bootstrap:
	@scripts/bootstrap

# Two builds of the same UI: dist/ (embedded in the host, talking to CRM_API_BASE_URL)
# and build/web/ (served by the local service on its own origin, base URL empty).
ui: bootstrap
	@VITE_CRM_API_BASE_URL=$(CRM_API_BASE_URL) npx vite build --logLevel warn --outDir $(CURDIR)/dist
	@VITE_CRM_API_BASE_URL= npx vite build --logLevel warn --outDir $(CURDIR)/$(BUILD_DIR)/web

native: ui
	@mkdir -p $(BUILD_DIR) && cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo > $(BUILD_DIR)/cmake-configure.log || { cat $(BUILD_DIR)/cmake-configure.log; exit 1; }
	@cmake --build $(BUILD_DIR) -j $(JOBS)

build: native

run: build
	@scripts/run

test: build
	@scripts/run-tests

bench: build
	@scripts/run-bench

clean:
	rm -rf $(BUILD_DIR) dist
