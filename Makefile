# Two entry points: `make run` builds and starts the game, `make test` builds and runs every test.
# Both install missing Debian packages first. ARGS are passed to the game, e.g. make run ARGS="--frames 300".
PRESET ?= default
BUILD  := build/$(PRESET)
ARGS   ?=

.PHONY: run run-bundles test build deps configure bench asan fuzz clean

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
	ctest --preset $(PRESET) -j $$(nproc)

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: build
	@for b in $(BUILD)/bench/*/*_bench; do echo "== $$b"; $$b; done

# Builds the libFuzzer targets (preset fuzz) and runs each for FUZZ_SECONDS from its committed seeds,
# several at once (FUZZ_JOBS, default one per core); see scripts/fuzz-all.sh.
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz
	@scripts/fuzz-all.sh $(FUZZ_SECONDS)

clean:
	rm -rf build
