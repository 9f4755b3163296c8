# Two entry points: `make run` builds and starts the game, `make test` builds and runs every test.
# Both install missing Debian packages first. ARGS are passed to the game, e.g. make run ARGS="--frames 300".
PRESET ?= default
BUILD  := build/$(PRESET)
ARGS   ?=

.PHONY: run run-bundles test build deps configure bench asan clean

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

run: build
	$(BUILD)/apps/planet/planet $(ARGS)

# The game on the bundle form of assets/ (built by the asset_bundles target).
run-bundles: build
	@cmake --build --preset $(PRESET) --target asset_bundles
	$(BUILD)/apps/planet/planet --scene MainBundles --assets $(BUILD)/assets-bundled $(ARGS)

test: build
	ctest --preset $(PRESET)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: build
	@for b in $(BUILD)/bench/*/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
